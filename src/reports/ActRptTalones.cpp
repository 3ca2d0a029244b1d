/*
 * Lays out documents grouped by remittance and prepares each record for printing. The constructor
 * builds the page header, the group with its header and footer, and the detail line; the two
 * format hooks then work on live data, one deriving the type label, the other deciding on the page
 * break after a group. DataInitialize puts in today's date, and FetchData rewrites account,
 * amount, dates and state as text in the record itself. The amount therefore exists both as cents
 * for the group sum and as text for the line, and the two must not be mixed up.
 */
#include "ActRptTalones.h"

#include "CInformes.h"
#include "CRemesasCtrl.h"
#include "FormatoInforme.h"
#include "Importe.h"

ActRptTalones::ActRptTalones() : Informe(QStringLiteral("ActRptTalones"))
{
    orientacion = Orientacion::Horizontal;
    margenes = QMargins(500, 500, 500, 500);

    Seccion& cab = cabeceraPagina;
    cab.alto = 1300;
    cab.etiqueta(QStringLiteral("lblTitulo"), {5244, 600, 7228, 400}, QString(), 12, true, Qt::AlignHCenter);
    cab.etiqueta(QStringLiteral("lblFecha"), {13400, 100, 800, 284}, QStringLiteral("Fecha:"), 8);
    cab.etiqueta(QStringLiteral("lblDate"), {14200, 100, 1500, 284}, QString(), 8);
    FormatoInforme::paginacion(cab, 13400, 420, 400, QStringLiteral("Página:"), QStringLiteral("de"));

    // The group key is the remittance id, not its description, so two remittances with the same
    // description keep separate headers, counts and sums. The query has to deliver the rows of one
    // remittance together, which it does by sorting on the id right after the description.
    Grupo& g = agregarGrupo(QStringLiteral("dblIdRemesa"));
    Seccion& gc = g.cabecera;
    gc.alto = 1250;
    gc.etiqueta(QStringLiteral("lblCaptionRemesas"), {71, 100, 1000, 284}, QStringLiteral("Remesa:"), 8.5, true);
    gc.campo(QStringLiteral("fldRemesa"), {1100, 100, 4700, 284}, QStringLiteral("strDescRemesa"), 8.5).negrita = true;
    gc.etiqueta(QStringLiteral("lblCaptionTipo"), {6000, 100, 700, 284}, QStringLiteral("Tipo:"), 8.5, true);
    gc.etiqueta(QStringLiteral("lblDescripcionTipo"), {6700, 100, 3200, 284}, QString(), 8.5);
    gc.campo(QStringLiteral("fldTipo"), {0, 0, 0, 0}, QStringLiteral("strTipo")).visible = false;
    gc.etiqueta(QStringLiteral("lblFProceso"), {10000, 100, 1700, 284}, QStringLiteral("Fecha de Proceso:"), 8.5,
                true);
    gc.campo(QStringLiteral("fldFProceso"), {11750, 100, 1500, 284}, QStringLiteral("dFProceso"), 8.5);
    gc.etiqueta(QStringLiteral("lblCaptionReferencia12"), {71, 420, 1500, 284}, QStringLiteral("Referencia 12:"), 8.5,
                true);
    gc.campo(QStringLiteral("fldRef12"), {1600, 420, 4200, 284}, QStringLiteral("strRef12"), 8.5);
    gc.etiqueta(QStringLiteral("lblCaptionReferencia16"), {6000, 420, 1500, 284}, QStringLiteral("Referencia 16:"),
                8.5, true);
    gc.campo(QStringLiteral("fldRef16"), {7500, 420, 4200, 284}, QStringLiteral("strRef16"), 8.5);
    gc.linea(QStringLiteral("Line1"), {0, 800}, {15800, 800});
    // Names are plain ASCII and go through fromLatin1, but the captions contain characters such as
    // º and ó and need fromUtf8. These texts are defaults that CInformes replaces with resource
    // strings before the run.
    const struct {
        const char* nombre;
        int izquierda, ancho;
        const char* texto;
    } columnas[] = {{"lblCaptionNombre", 71, 2835, "Nombre"},
                    {"lblCaptionNumeroDocumento", 3047, 1843, "Nº  Documento"},
                    {"lblCaptionCodDocumento", 4961, 1771, "Cód. Documento"},
                    {"lblCaptionCuenta", 6945, 1984, "Cuenta"},
                    {"lblCaptionFechaVto", 9000, 1276, "Fecha Vto."},
                    {"lblCaptionReferencia", 10559, 1488, "Referencia"},
                    {"lblCaptionImporteEuros", 12260, 1771, "Importe (Euros)"},
                    {"lblCaptionEstado", 14528, 1133, "Estado"}};
    for (const auto& c : columnas)
        gc.etiqueta(QString::fromLatin1(c.nombre), {c.izquierda, 860, c.ancho, 284}, QString::fromUtf8(c.texto), 8.5,
                    true);
    gc.linea(QStringLiteral("Line2"), {0, 1200}, {15800, 1200});
    gc.alFormatear = [this](Seccion& s) {
        s.control(QStringLiteral("lblDescripcionTipo")).texto =
            CRemesasCtrl::EtiquetaTipo(registro().valor(QStringLiteral("strTipo")).toString());
    };

    detalle.alto = 285;
    detalle.campo(QStringLiteral("fldNombre"), {71, 0, 2905, 283}, QStringLiteral("strNombre"));
    // The document number and its check digits print as one block because the rectangles touch:
    // 3189 + 921 = 4110, where fldCHKDoc starts. The code pair below works the same way, 5102 +
    // 638 = 5740. Widening one of the left fields means moving its neighbour as well.
    detalle.campo(QStringLiteral("fldNumDoc"), {3189, 0, 921, 283}, QStringLiteral("strNumDoc"));
    detalle.campo(QStringLiteral("fldCHKDoc"), {4110, 0, 284, 283}, QStringLiteral("strCHKDoc"));
    detalle.campo(QStringLiteral("fldCodDoc"), {5102, 0, 638, 283}, QStringLiteral("strCodDoc"));
    detalle.campo(QStringLiteral("fldCCDoc"), {5740, 0, 284, 283}, QStringLiteral("strCCDoc"));
    detalle.campo(QStringLiteral("fldCuenta"), {6732, 0, 2197, 283}, QStringLiteral("strCuenta"));
    detalle.campo(QStringLiteral("fldFechaVto"), {9000, 0, 1275, 283}, QStringLiteral("strFechaVto"));
    detalle.campo(QStringLiteral("fldMultiReferencia"), {10701, 0, 1346, 283}, QStringLiteral("strMultireferencia"));
    // Its right edge, 12402 + 1629 = 14031, is also that of the column caption, 12260 + 1771, and
    // of the rule and sum in the group footer. Move them together or the figures no longer line
    // up.
    detalle.campo(QStringLiteral("fldImporte"), {12402, 0, 1629, 283}, QStringLiteral("dblImporte"), 8, Qt::AlignRight);
    detalle.campo(QStringLiteral("fldEstado"), {14528, 0, 1133, 283}, QStringLiteral("strEstado"));
    detalle.campo(QStringLiteral("fldIdTalon"), {0, 0, 0, 0}, QStringLiteral("dblIdTalon")).visible = false;

    Seccion& pie = g.pie;
    pie.alto = 500;
    pie.etiqueta(QStringLiteral("lblNDoc"), {71, 100, 900, 284}, QStringLiteral("NDocs:"), 8.5, true);
    // Bound to the document id but printed as a count: the group summary set on the next line
    // turns it into the number of documents in the remittance.
    Control& cuenta = pie.campo(QStringLiteral("fldTotalDocs"), {1000, 100, 900, 284}, QStringLiteral("dblIdTalon"),
                                8.5);
    cuenta.resumen = Control::Resumen::CuentaGrupo;
    pie.linea(QStringLiteral("Line3"), {12402, 40}, {14031, 40});
    // The remittance's sum is taken over the stored cents, never over the
    // text each line prints.
    Control& suma = pie.campo(QStringLiteral("fldImporteRemesa"), {12402, 100, 1629, 284},
                              QStringLiteral("dblImporte"), 8.5, Qt::AlignRight);
    suma.resumen = Control::Resumen::SumaGrupo;
    suma.centimos = true;
    suma.formato = QStringLiteral("#,##0.00");
    suma.negrita = true;
    // Every remittance but the last ends its page.
    pie.alFormatear = [this](Seccion& s) { s.nuevaPagina = finDatos() ? 0 : 2; };

    piePagina.alto = 0;
}

void ActRptTalones::DataInitialize()
{
    // The layout sets its own date here, so the caller supplies just the caption beside it.
    cabeceraPagina.control(QStringLiteral("lblDate")).texto = CInformes::fechaHoy();
}

void ActRptTalones::FetchData(Registro& r)
{
    // A record without a document id is left as it was read; the conversions below apply to real
    // documents.
    if (finDatos() || r.valor(QStringLiteral("dblIdTalon")).isNull())
        return;
    r.fijar(QStringLiteral("strCuenta"), FormatoInforme::cuentaPuntos(r.leido(QStringLiteral("strCuenta"))));
    const QVariant importe = r.leido(QStringLiteral("dblImporte"));
    r.fijar(QStringLiteral("dblImporte"), Importe::deCentimos(importe.isNull() ? 0 : importe.toLongLong()).formato());
    r.fijar(QStringLiteral("dFProceso"), FormatoInforme::fecha(r.leido(QStringLiteral("dFProceso"))));
    // Only promissory notes and bills print their due date.
    static const QStringList conVencimiento{QStringLiteral("82"), QStringLiteral("90"), QStringLiteral("91"),
                                            QStringLiteral("83"), QStringLiteral("77")};
    // The first two characters of the trimmed code decide. A code of " 8201" gives "82", which is
    // in the list, so the date shows; "1082" gives "10" and the date stays hidden.
    const bool vto = conVencimiento.contains(r.valor(QStringLiteral("strCodDoc")).toString().trimmed().left(2));
    // The control is shared by all detail lines, so visibility is assigned both ways for each
    // document. Setting it just to false would keep the date hidden on later lines that need it.
    detalle.control(QStringLiteral("fldFechaVto")).visible = vto;
    r.fijar(QStringLiteral("strFechaVto"), FormatoInforme::fecha(r.leido(QStringLiteral("strFechaVto"))));
    const QString estado = r.valor(QStringLiteral("strEstado")).toString().trimmed();
    // States other than 1, 2 and 3, and an empty one, print as blank.
    r.fijar(QStringLiteral("strEstado"), estado == QLatin1String("1")   ? QStringLiteral("Activado")
                                         : estado == QLatin1String("2") ? QStringLiteral("Desactivado")
                                         : estado == QLatin1String("3") ? QStringLiteral("Erróneo")
                                                                        : QString());
}
