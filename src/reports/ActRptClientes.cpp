/*
 * Lays out the customers list and blanks what repeats from one row to the next. ReportStart clears
 * the memory of the previous key, DataInitialize puts today's date in the page header, and
 * FetchData then compares each record's key with the one remembered in m_anterior. The records
 * must come with one customer's accounts together, since only neighbouring rows are compared.
 */
#include "ActRptClientes.h"

#include "CInformes.h"
#include "FormatoInforme.h"

ActRptClientes::ActRptClientes() : Informe(QStringLiteral("ActRptClientes"))
{
    orientacion = Orientacion::Vertical;
    margenes = QMargins(500, 500, 500, 500);

    Seccion& cab = cabeceraPagina;
    cab.alto = 1900;
    cab.etiqueta(QStringLiteral("lblTitulo"), {1843, 600, 7653, 400}, QString(), 12, true, Qt::AlignHCenter);
    cab.etiqueta(QStringLiteral("lblFecha"), {8600, 100, 800, 284}, QStringLiteral("Fecha:"), 8);
    cab.etiqueta(QStringLiteral("lblDate"), {9400, 100, 1400, 284}, QString(), 8);
    FormatoInforme::paginacion(cab, 8600, 420, 400, QStringLiteral("Página:"), QStringLiteral("de"));
    cab.linea(QStringLiteral("Line1"), {0, 1300}, {10800, 1300});
    cab.etiqueta(QStringLiteral("lblClave"), {283, 1400, 2268, 284}, QStringLiteral("Clave"), 8.5, true);
    cab.etiqueta(QStringLiteral("lblNombre"), {2551, 1400, 2693, 284}, QStringLiteral("Nombre"), 8.5, true);
    cab.etiqueta(QStringLiteral("lblReferencia"), {6520, 1400, 1559, 284}, QStringLiteral("Referencia"), 8.5, true);
    cab.etiqueta(QStringLiteral("lblCuenta"), {8787, 1400, 1985, 284}, QStringLiteral("Cuenta"), 8.5, true);
    cab.linea(QStringLiteral("Line2"), {0, 1750}, {10800, 1750});

    agregarGrupo(QStringLiteral("strClave"));

    detalle.alto = 285;
    detalle.campo(QStringLiteral("fldClave"), {283, 0, 1985, 283}, QStringLiteral("strClave"));
    detalle.campo(QStringLiteral("fldNombre"), {2551, 0, 3543, 283}, QStringLiteral("strNombre"));
    detalle.campo(QStringLiteral("fldReferencia"), {6520, 0, 1984, 283}, QStringLiteral("strReferencia"));
    detalle.campo(QStringLiteral("fldCuenta"), {8787, 0, 1985, 283}, QStringLiteral("strCuenta"));
}

void ActRptClientes::ReportStart()
{
    // Without this reset a second run could take its first row for a repeat of the last row of the
    // run before.
    m_primera = true;
    m_anterior = QVariant();
}

void ActRptClientes::DataInitialize()
{
    cabeceraPagina.control(QStringLiteral("lblDate")).texto = CInformes::fechaHoy();
}

void ActRptClientes::FetchData(Registro& r)
{
    if (finDatos())
        return;
    // Done before the key is looked at, as the account is printed on repeated rows too.
    r.fijar(QStringLiteral("strCuenta"), FormatoInforme::cuentaPuntos(r.leido(QStringLiteral("strCuenta")),
                                                                      QStringLiteral("-")));
    // Key and name print on the first of consecutive rows of one customer.
    const QVariant clave = r.leido(QStringLiteral("strClave"));
    // Keys A, A, B, A print as A, blank, B, A. The flag lets the first row through whatever its
    // key is, even null, without comparing it with the empty m_anterior.
    if (m_primera) {
        m_anterior = clave;
        m_primera = false;
    } else if (clave != m_anterior) {
        m_anterior = clave;
    } else {
        // Only the record's printed values are blanked; m_anterior keeps the key, so a third row
        // of the same customer is recognised too.
        r.fijar(QStringLiteral("strClave"), QString());
        r.fijar(QStringLiteral("strNombre"), QString());
    }
}
