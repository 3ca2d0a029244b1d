/*
 * Lays out the cover letter and converts its data for printing. The constructor places the
 * controls: the remittance's data and the column captions in the group header, one document per
 * detail row, the closing lines in the group footer. While the report runs, FetchData rewrites the
 * account and the amount of a record before the detail fields show them, and the header's handler
 * queries the database for the count and the sum. Controls created with an empty text are reached
 * later by name, so a name changed here must change wherever it is used.
 */
#include "ActRptCarta.h"

#include "Importe.h"
#include "cConexion.h"

ActRptCarta::ActRptCarta() : Informe(QStringLiteral("ActRptCarta"))
{
    orientacion = Orientacion::Vertical;
    margenes = QMargins(1440, 800, 1440, 800);

    // A change of dblIdRemesa starts a new letter, so the records must come ordered by remittance
    // or one of them would be split over several letters.
    Grupo& g = agregarGrupo(QStringLiteral("dblIdRemesa"));
    Seccion& c = g.cabecera;
    c.alto = 5895;
    c.etiqueta(QStringLiteral("lblCaptionFechaInforme"), {6945, 709, 1984, 283}, QString(), 8, false, Qt::AlignRight);
    c.etiqueta(QStringLiteral("lblTitulo"), {567, 1701, 7370, 283}, QString(), 8.5, true);
    // The first three lines follow each other at the height of a line; the fourth stands 425 below
    // the third and so leaves a gap.
    const int tops[] = {2126, 2409, 2693, 3118};
    for (int i = 0; i < 4; ++i)
        c.etiqueta(QStringLiteral("lblCabLinea%1").arg(i + 1), {567, tops[i], 7370, 283}, QString(), 8);
    c.etiqueta(QStringLiteral("lblCaptionOficina"), {1559, 3969, 992, 283}, QStringLiteral("Oficina:"), 8.5, true);
    c.etiqueta(QStringLiteral("lblOficinaOrdenante"), {2551, 3969, 2126, 283}, QString(), 8);
    c.etiqueta(QStringLiteral("lblFEmision"), {5244, 3969, 1843, 283}, QStringLiteral("Fecha de Proceso:"), 8.5, true);
    c.etiqueta(QStringLiteral("lblFechaEmision"), {7087, 3969, 1559, 283}, QString(), 8);
    c.etiqueta(QStringLiteral("lblNumDoc"), {1559, 4252, 1417, 283}, QStringLiteral("Nº Documentos:"), 8.5, true);
    c.etiqueta(QStringLiteral("FldNumDoc"), {2976, 4252, 1701, 283}, QString(), 8);
    c.etiqueta(QStringLiteral("lblCaptionCuentaOrdenante"), {5244, 4252, 850, 283}, QStringLiteral("Cuenta:"), 8.5,
               true);
    c.etiqueta(QStringLiteral("lblCuentaOrdenante"), {6094, 4252, 2410, 283}, QString(), 8);
    c.etiqueta(QStringLiteral("lblImporteRem"), {1559, 4535, 1417, 284}, QStringLiteral("Importe Total:"), 8.5, true);
    c.etiqueta(QStringLiteral("dblImporteRem"), {2976, 4535, 1701, 284}, QString(), 8);
    c.etiqueta(QStringLiteral("LblFAlta"), {1559, 4819, 1417, 283}, QStringLiteral("Fecha de Alta:"), 8.5, true);
    c.campo(QStringLiteral("FldFAlta"), {2976, 4819, 1701, 283}, QStringLiteral("dFAlta"));
    const struct {
        const char* nombre;
        int izquierda, ancho;
        const char* texto;
    } columnas[] = {{"lblDocum", 142, 850, "Docum."},         {"lblBanco", 992, 709, "Banco"},
                    {"lblOficina", 1701, 850, "Oficina"},     {"lblcuenta", 2551, 1134, "Cuenta"},
                    {"lblFVto", 3827, 1842, "Fecha Vencimiento"}, {"lblAlaOrden", 5811, 1417, "A la Orden (S/N)"},
                    {"lblImporte", 7512, 1417, "Importe (Euros)"}};
    // The captions share one top: 5528 plus the height of 283 gives 5811, where Line1 is drawn.
    // Texts are read as UTF-8, while the control names are plain ASCII.
    for (const auto& col : columnas)
        c.etiqueta(QString::fromLatin1(col.nombre), {col.izquierda, 5528, col.ancho, 283},
                   QString::fromUtf8(col.texto), 8.5, true);
    c.linea(QStringLiteral("Line1"), {142, 5811}, {8929, 5811});
    // Carries the group's key without printing it: the field has no size and is hidden.
    c.campo(QStringLiteral("fldIdRemesa"), {0, 0, 0, 0}, QStringLiteral("dblIdRemesa")).visible = false;
    // The header's count and sum: the remittance's active documents.
    c.alFormatear = [this](Seccion& s) {
        // The header is printed before its rows, so the totals cannot be gathered from them and
        // are asked for here. The query runs once per formatting of the header, with the
        // remittance of the current record.
        Recordset rs;
        gobjConexion->openrecordset(rs,
                                    QStringLiteral("SELECT count(*) AS cuenta, sum(Importe) AS SumImp FROM Talones "
                                                   "WHERE IdRemesa = ? AND Estado = 1"),
                                    {registro().leido(QStringLiteral("dblIdRemesa"))});
        if (!rs.isNull() && !rs.Eof()) {
            s.control(QStringLiteral("FldNumDoc")).texto = QString::number(rs.value(QStringLiteral("cuenta")).toLongLong());
            // SUM over no rows is NULL while COUNT is 0, so a remittance without active documents
            // shows zero. The sum is in cents: 123456 stands for 1234.56.
            const QVariant suma = rs.value(QStringLiteral("SumImp"));
            s.control(QStringLiteral("dblImporteRem")).texto =
                Importe::deCentimos(suma.isNull() ? 0 : suma.toLongLong()).formato();
        }
        gobjConexion->closerecordset(rs);
    };

    detalle.alto = 285;
    detalle.campo(QStringLiteral("fldDocum"), {142, 0, 850, 283}, QStringLiteral("strCodDoc"));
    // One field lies under three captions: it starts at 992 with "Banco" and ends at 3685, where
    // "Cuenta" ends (2551 + 1134). The blanks that FetchData inserts bring the parts under their
    // captions, so positions, font size and blanks have to change together.
    detalle.campo(QStringLiteral("fldCuentaBeneficiario"), {992, 0, 2693, 283}, QStringLiteral("strCuentaBeneficiario"));
    detalle.campo(QStringLiteral("fldFVto"), {3969, 0, 1133, 283}, QStringLiteral("dFVto"));
    detalle.campo(QStringLiteral("fldAlaOrden"), {5953, 0, 850, 283}, QStringLiteral("strAlaOrden"), 8,
                  Qt::AlignHCenter);
    detalle.campo(QStringLiteral("fldImporte"), {6945, 0, 1920, 285}, QStringLiteral("dblImporte"), 8, Qt::AlignRight);

    Seccion& p = g.pie;
    p.alto = 2640;
    p.nuevaPagina = 2;
    p.etiqueta(QStringLiteral("lblCaptionLinea1"), {567, 425, 6803, 284}, QString(), 8.5);
    p.etiqueta(QStringLiteral("lblCaptionLinea2"), {567, 709, 6803, 283}, QString(), 8.5);
    p.etiqueta(QStringLiteral("lblCaptionLinea3"), {567, 992, 6803, 284}, QString(), 8);
    p.etiqueta(QStringLiteral("lblDatosPie"), {567, 1276, 2835, 283}, QString(), 8);
    p.etiqueta(QStringLiteral("lblDescEmpresa"), {567, 1843, 6803, 283}, QString(), 8.5);
    p.etiqueta(QStringLiteral("lblPP"), {567, 2126, 6803, 283}, QString(), 8.5);
}

void ActRptCarta::FetchData(Registro& r)
{
    // Past the last record there is nothing to convert.
    if (finDatos())
        return;
    const QVariant cuenta = r.leido(QStringLiteral("strCuentaBeneficiario"));
    if (!cuenta.isNull()) {
        // Entity, office and number under their captions; the check digits
        // are not printed.
        const QString c = cuenta.toString();
        // "11112222334444444444" becomes "1111", nine blanks, "2222", ten blanks and "4444444444";
        // the "33" is left out. An account of any other length prints as blank, and a null one is
        // left as it is.
        r.fijar(QStringLiteral("strCuentaBeneficiario"),
                c.size() == 20 ? c.left(4) + QString(9, QLatin1Char(' ')) + c.mid(4, 4)
                                     + QString(10, QLatin1Char(' ')) + c.right(10)
                               : QString());
    }
    // Cents become the printed text, 1250 being 12.50; a null amount stays null and is not turned
    // into zero.
    const QVariant importe = r.leido(QStringLiteral("dblImporte"));
    if (!importe.isNull())
        r.fijar(QStringLiteral("dblImporte"), Importe::deCentimos(importe.toLongLong()).formato());
}
