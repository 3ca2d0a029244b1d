/*
 * Lays out one remittance per line and turns its stored figures into print. The constructor places
 * the page header, detail line and footer, leaving the title, date and selection texts empty for
 * the caller to fill in. As rows arrive, FetchData replaces the sum in cents with formatted text,
 * and the detail's format hook derives the type label from the current record. Fields are tied to
 * the query by column name, so an alias renamed in the SQL has to be renamed here too.
 */
#include "ActRptRemesasExport.h"

#include "CRemesasCtrl.h"
#include "Importe.h"

ActRptRemesasExport::ActRptRemesasExport() : Informe(QStringLiteral("ActRptRemesasExport"))
{
    orientacion = Orientacion::Vertical;
    margenes = QMargins(1438, 1000, 1438, 1000);

    Seccion& cab = cabeceraPagina;
    cab.alto = 3765;
    cab.etiqueta(QStringLiteral("lblCaptionFechaInforme"), {7020, 90, 1980, 270}, QString(), 8);
    cab.rectangulo(QStringLiteral("Shape1"), {2160, 1890, 5580, 450});
    cab.etiqueta(QStringLiteral("lbltituloInforme"), {2070, 1980, 5670, 360}, QString(), 10, true, Qt::AlignHCenter);
    cab.etiqueta(QStringLiteral("lblOpcionRemesa"), {180, 2790, 2520, 270}, QStringLiteral("Selección de Remesas: "), 10,
                 true);
    cab.etiqueta(QStringLiteral("lblTextoOpcion"), {2520, 2790, 5490, 270}, QString(), 10);
    cab.etiqueta(QStringLiteral("lblTipo"), {180, 3420, 2520, 270}, QStringLiteral("Tipo"), 10, true);
    cab.etiqueta(QStringLiteral("lblDescripcion"), {2790, 3420, 3060, 270}, QStringLiteral("Remesa"), 10, true);
    cab.etiqueta(QStringLiteral("lblImporte"), {5850, 3420, 1800, 270}, QStringLiteral("Importe (Euros)"), 10, true,
                 Qt::AlignHCenter);
    cab.etiqueta(QStringLiteral("lblNumdocs"), {7740, 3420, 1080, 270}, QStringLiteral("Núm. Doc"), 10, true);
    cab.linea(QStringLiteral("Line1"), {180, 3690}, {9000, 3690});

    detalle.alto = 450;
    detalle.etiqueta(QStringLiteral("lblDescripcionTipo"), {180, 90, 2520, 360}, QString(), 8).color =
        QColor(64, 64, 64);
    detalle.campo(QStringLiteral("fllDescRemesa"), {2790, 90, 3060, 360}, QStringLiteral("strDescripcion"), 8.5);
    detalle.campo(QStringLiteral("fldImporte"), {5850, 90, 1620, 360}, QStringLiteral("dblSumaDeImporte"), 8.5,
                  Qt::AlignRight);
    detalle.campo(QStringLiteral("fldNumDocs"), {7650, 90, 1080, 360}, QStringLiteral("intNumDocs"), 8.5,
                  Qt::AlignRight);
    // The type code sits in a hidden, zero-sized control and takes no room on the line. The
    // visible label is filled from the record by the hook below, not from this control.
    detalle.campo(QStringLiteral("fldTipo"), {0, 0, 0, 0}, QStringLiteral("strIdTipo")).visible = false;
    detalle.alFormatear = [this](Seccion& s) {
        s.control(QStringLiteral("lblDescripcionTipo")).texto =
            CRemesasCtrl::EtiquetaTipo(registro().valor(QStringLiteral("strIdTipo")).toString());
    };

    piePagina.alto = 1005;
    piePagina.etiqueta(QStringLiteral("lblpagina"), {7110, 270, 630, 270}, QStringLiteral("Página"), 8);
    // One Control serves both page numbers: name, class and rectangle are replaced before the
    // second addition, while the centred alignment carries over.
    Control x;
    x.nombre = QStringLiteral("fldpagX");
    x.clase = Control::Clase::NumeroPagina;
    x.rect = {7740, 270, 450, 270};
    x.alineacion = Qt::AlignHCenter;
    piePagina.agregar(x);
    piePagina.etiqueta(QStringLiteral("lblDe"), {8190, 270, 270, 270}, QStringLiteral("de"), 8, false,
                       Qt::AlignHCenter);
    x.nombre = QStringLiteral("fldPagY");
    x.clase = Control::Clase::TotalPaginas;
    x.rect = {8460, 270, 540, 270};
    piePagina.agregar(x);
}

void ActRptRemesasExport::FetchData(Registro& r)
{
    if (finDatos())
        return;
    // Every line shows an amount: none or 0 prints as 0,00.
    const QVariant v = r.leido(QStringLiteral("dblSumaDeImporte"));
    // SQL gives null for a sum over no active documents, hence the test before the conversion. A
    // stored 1250 is cents and becomes 12,50, written back under the column name fldImporte is
    // bound to.
    r.fijar(QStringLiteral("dblSumaDeImporte"), Importe::deCentimos(v.isNull() ? 0 : v.toLongLong()).formato());
}
