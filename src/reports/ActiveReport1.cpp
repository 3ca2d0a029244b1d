/*
 * Lays out the lines of an import log as a flat list with no groups or totals. The constructor
 * positions the controls but leaves the caption texts empty; CInformes::InfLogImportaciones looks
 * them up by name and fills them before the run, so a control renamed here must be renamed there.
 * FetchData then turns the amount, due date and account of each row into printable text, with its
 * own rules for missing values.
 */
#include "ActiveReport1.h"

#include "FormatoInforme.h"
#include "Importe.h"

ActiveReport1::ActiveReport1() : Informe(QStringLiteral("ActiveReport1"))
{
    orientacion = Orientacion::Horizontal;
    margenes = QMargins(500, 500, 500, 500);

    Seccion& cab = cabeceraPagina;
    cab.alto = 3525;
    // The frame is wider than the title's 14.5-point text needs in the bundled face.
    cab.rectangulo(QStringLiteral("Shape1"), {4535, 1276, 6520, 1133});
    cab.etiqueta(QStringLiteral("lblCaptionInforme"), {4677, 1559, 6236, 450}, QString(), 14.5, true,
                 Qt::AlignHCenter);
    cab.etiqueta(QStringLiteral("lblFechaImpresion"), {13465, 142, 2126, 284}, QString(), 8);
    cab.etiqueta(QStringLiteral("lblPagina"), {13465, 567, 708, 284}, QString(), 8);
    // The same Control is added twice, first for the current page and then for the page count.
    // Alignment is kept from the first use; name, class and rectangle are set anew.
    Control n;
    n.nombre = QStringLiteral("fldPagina");
    n.clase = Control::Clase::NumeroPagina;
    n.rect = {14173, 567, 567, 284};
    n.alineacion = Qt::AlignHCenter;
    cab.agregar(n);
    cab.etiqueta(QStringLiteral("lblDe"), {14740, 567, 425, 284}, QString(), 8, false, Qt::AlignHCenter);
    n.nombre = QStringLiteral("fldTotal");
    n.clase = Control::Clase::TotalPaginas;
    n.rect = {15165, 567, 426, 284};
    cab.agregar(n);
    cab.etiqueta(QStringLiteral("lblCaptionFecha"), {0, 1843, 2409, 300}, QString(), 10);
    cab.etiqueta(QStringLiteral("lblFecha"), {2693, 1843, 1276, 300}, QString(), 10);
    cab.etiqueta(QStringLiteral("lblCaptionOrdenImp"), {0, 2268, 2409, 300}, QString(), 10);
    cab.etiqueta(QStringLiteral("lblOrden"), {2693, 2268, 1417, 300}, QString(), 10);
    cab.linea(QStringLiteral("Line1"), {0, 2835}, {15591, 2835});
    const struct {
        const char* nombre;
        int izquierda;
        int ancho;
    } columnas[] = {{"lblCaptionRemesa", 0, 1559},          {"lblCaptionClavecliente", 2693, 1559},
                    {"lblCaptionCuentaCliente", 4394, 1700}, {"lblCaptionFechaVto", 6661, 1276},
                    {"lblCaptionImporte", 8362, 851},        {"lblCaptionDescripcion", 9638, 2834}};
    for (const auto& c : columnas)
        cab.etiqueta(QString::fromLatin1(c.nombre), {c.izquierda, 2976, c.ancho, 300}, QString(), 10, true);
    cab.linea(QStringLiteral("Line4"), {0, 3402}, {15591, 3402});

    detalle.alto = 420;
    detalle.campo(QStringLiteral("fldDescRemesa"), {0, 0, 2551, 283}, QStringLiteral("strDescRemesa"));
    detalle.campo(QStringLiteral("fldClaveCliente"), {2693, 0, 1559, 283}, QStringLiteral("strIdcliente"));
    detalle.campo(QStringLiteral("fldCuentaCliente"), {4394, 0, 1984, 283}, QStringLiteral("strCuenta"));
    detalle.campo(QStringLiteral("fldFechaVto"), {6661, 0, 1276, 283}, QStringLiteral("strFechaVto"));
    // Caption and figures share a right edge although they start at different points: 8362 + 851
    // and 7937 + 1276 both give 9213.
    detalle.campo(QStringLiteral("fldImporte"), {7937, 0, 1276, 283}, QStringLiteral("dblImporte"), 8,
                  Qt::AlignRight);
    detalle.campo(QStringLiteral("fldDescError"), {9496, 0, 5669, 283}, QStringLiteral("strDescLog"));

    piePagina.alto = 450;
}

void ActiveReport1::FetchData(Registro& r)
{
    if (finDatos())
        return;
    const QVariant importe = r.leido(QStringLiteral("dblImporte"));
    // A missing amount prints as blank, unlike in the remittance and document layouts, where it
    // becomes 0,00. A stored zero still prints as an amount, so the two cases can be told apart on
    // paper.
    r.fijar(QStringLiteral("dblImporte"),
            importe.isNull() ? QString() : Importe::deCentimos(importe.toLongLong()).formato());
    const QVariant vto = r.leido(QStringLiteral("strFechaVto"));
    // A missing due date shows a dash, so the formatter receives real values alone. The account
    // helper below is handed the same dash.
    r.fijar(QStringLiteral("strFechaVto"), vto.isNull() ? QStringLiteral("-") : FormatoInforme::fecha(vto));
    r.fijar(QStringLiteral("strCuenta"),
            FormatoInforme::cuentaPuntos(r.leido(QStringLiteral("strCuenta")), QStringLiteral("-")));
}
