/*
 * Lays out the landscape list of documents chosen by some criterion, with a subtotal per
 * remittance type and a grand total. Three nested groups, type, remittance and document, shape the
 * output: the type prints a heading and a subtotal, the remittance prints nothing, and the
 * document prints its line from its footer while the detail section stays hidden. FetchData
 * formats each record and adds its amount to m_total, which ReportStart clears and the page footer
 * prints on the last page. The records must come ordered by these three keys for the groups to
 * hold together.
 */
#include "ActRptInfTalonesCriterio.h"

#include "CTalonesCtrl.h"
#include "FormatoInforme.h"

namespace {

// Builds a centred control for the page numbering; `clase` decides whether it shows the current
// page or the number of pages.
Informe::Control paginacion(const QString& nombre, Informe::Control::Clase clase, const QRect& r)
{
    Informe::Control c;
    c.nombre = nombre;
    c.clase = clase;
    c.rect = r;
    c.alineacion = Qt::AlignHCenter;
    return c;
}

} // namespace

ActRptInfTalonesCriterio::ActRptInfTalonesCriterio() : Informe(QStringLiteral("ActRptInfTalonesCriterio"))
{
    orientacion = Orientacion::Horizontal;
    margenes = QMargins(1100, 800, 1100, 800);

    Seccion& cab = cabeceraPagina;
    cab.alto = 4035;
    cab.etiqueta(QStringLiteral("lblCaptionFechaInforme"), {12189, 283, 1701, 284}, QString(), 8);
    cab.rectangulo(QStringLiteral("Shape1"), {5244, 1559, 5528, 567});
    cab.etiqueta(QStringLiteral("lbltituloInforme"), {5244, 1701, 5669, 283}, QString(), 10, true, Qt::AlignHCenter);
    cab.etiqueta(QStringLiteral("lblOpcion"), {0, 2409, 2693, 284}, QStringLiteral("Selección de documentos:"), 10,
                 true);
    cab.etiqueta(QStringLiteral("lblTextoOpcion"), {2693, 2409, 10063, 567}, QString(), 10).ajustar = true;
    // The left edges and widths are repeated by the fields of the document line further down, so a
    // column must be moved in both places. The last one ends at 13890 (12756 + 1134), as Line1
    // does.
    const struct {
        const char* nombre;
        int izquierda, ancho;
        const char* texto;
        bool centrado;
    } columnas[] = {{"lblEstado", 0, 1276, "Estado", false},        {"lblremesa", 1417, 2126, "Remesa", false},
                    {"lblcliente", 3685, 2268, "Cliente", false},   {"lblCuenta", 6094, 1985, "Cuenta", false},
                    {"lblNumDoc", 8220, 993, "Num. Doc", true},     {"lblcoddoc", 9354, 1134, "Cod. Doc", true},
                    {"lblFechaVto", 10630, 992, "F. Vto.", true},   {"lblenviado", 11764, 992, "Enviado", true},
                    {"lblImporte", 12756, 1134, "Importe", true}};
    for (const auto& c : columnas)
        cab.etiqueta(QString::fromLatin1(c.nombre), {c.izquierda, 3543, c.ancho, 284}, QString::fromUtf8(c.texto), 8,
                     true, c.centrado ? Qt::AlignHCenter : Qt::AlignLeft);
    cab.linea(QStringLiteral("Line1"), {0, 3827}, {13890, 3827});

    Grupo& tipo = agregarGrupo(QStringLiteral("strTipoRemesa"));
    tipo.cabecera.alto = 300;
    tipo.cabecera.etiqueta(QStringLiteral("lblDescripcionTipo"), {0, 0, 5953, 283}, QString(), 8, true);
    // The heading is worked out from the current record when the section is formatted, because the
    // record holds the type's code and not its label.
    tipo.cabecera.alFormatear = [this](Seccion& s) {
        s.control(QStringLiteral("lblDescripcionTipo")).texto =
            CTalonesCtrl::EtiquetaTipo(registro().valor(QStringLiteral("strTipoRemesa")).toString());
    };
    tipo.pie.alto = 330;
    // A subtotal (and, on the last page, the total) never stands alone.
    tipo.pie.conAnterior = true;
    tipo.pie.etiqueta(QStringLiteral("Label2"), {10063, 0, 1701, 283}, QStringLiteral("Importe Subtotal:"), 8.5, true,
                      Qt::AlignRight);
    // The type's subtotal: the sum of its documents' stored cents.
    Control& subtotal = tipo.pie.campo(QStringLiteral("lblSubtotal"), {11764, 0, 2126, 283},
                                       QStringLiteral("dblImporte"), 8.5, Qt::AlignRight);
    subtotal.negrita = true;
    subtotal.centimos = true;
    subtotal.formato = QStringLiteral("#,##0.00");
    // These settings work together: the control adds up dblImporte over the group, takes the
    // result as cents and writes it with the given pattern. Its box ends at 13890, so the subtotal
    // is flush with the amounts above it.
    subtotal.resumen = Control::Resumen::SumaGrupo;

    // Neither section of this group prints; it only separates the documents of one remittance from
    // those of the next.
    Grupo& remesa = agregarGrupo(QStringLiteral("dblIdRemesa"));
    remesa.cabecera.visible = false;
    remesa.pie.visible = false;

    Grupo& talon = agregarGrupo(QStringLiteral("dblIdTalon"));
    talon.cabecera.visible = false;
    // The line is the footer of the document's own group, which gives one line per document.
    Seccion& linea = talon.pie;
    linea.alto = 300;
    linea.etiqueta(QStringLiteral("lblDescEstado"), {0, 0, 1276, 283}, QString(), 8);
    // A remittance's name (the distribution's names carry two dates) is
    // printed whole, over more lines when it must.
    linea.campo(QStringLiteral("fldDescRemesa"), {1417, 0, 2126, 283}, QStringLiteral("strDescRemesa")).crecer = true;
    linea.campo(QStringLiteral("fldNombreCliente"), {3685, 0, 2268, 283}, QStringLiteral("strNombreCliente"));
    linea.campo(QStringLiteral("fldCuenta"), {6094, 0, 1985, 283}, QStringLiteral("strCuenta"));
    linea.campo(QStringLiteral("fldNumDoc"), {8220, 0, 993, 283}, QStringLiteral("strNumDoc"), 8, Qt::AlignHCenter);
    linea.campo(QStringLiteral("fldCodDoc"), {9354, 0, 1134, 283}, QStringLiteral("strCodDoc"), 8, Qt::AlignHCenter);
    linea.campo(QStringLiteral("fldFechaVto"), {10630, 0, 992, 283}, QStringLiteral("dtmFechaVto"), 8,
                Qt::AlignHCenter);
    linea.campo(QStringLiteral("fldEnviado"), {11764, 0, 992, 283}, QStringLiteral("dtmEnviado"), 8, Qt::AlignHCenter);
    linea.campo(QStringLiteral("fldImporte"), {12756, 0, 1134, 283}, QStringLiteral("dblImporte"), 8, Qt::AlignRight);
    // Hung on the document's hidden header, which comes before the footer that prints the text. It
    // fills the label there because the state's wording is derived and is not a field of the
    // record.
    talon.cabecera.alFormatear = [this](Seccion&) {
        const QVariant e = registro().valor(QStringLiteral("intEstado"));
        // Null becomes -1 and prints nothing, as does a value above 4. State 1 gives "Correcto";
        // 0, 2, 3 and 4 give "Incorrecto".
        const int estado = e.isNull() ? -1 : e.toInt();
        // Index 2 is the third group added, counting from 0: type, remittance, document. Adding or
        // reordering groups above changes it.
        grupo(2).pie.control(QStringLiteral("lblDescEstado")).texto =
            estado == 1 ? QStringLiteral("Correcto")
                        : (estado >= 0 && estado <= 4 ? QStringLiteral("Incorrecto") : QString());
    };

    detalle.visible = false;

    piePagina.alto = 795;
    // Starts hidden; the footer's handler shows it on the last page.
    piePagina.etiqueta(QStringLiteral("lblEtqImpTotal"), {10063, 0, 1701, 283}, QStringLiteral("Importe Total:"), 8.5,
                       true, Qt::AlignRight)
        .visible = false;
    piePagina.etiqueta(QStringLiteral("lblTotal"), {11764, 0, 2126, 283}, QString(), 8.5, true, Qt::AlignRight);
    piePagina.etiqueta(QStringLiteral("lblpagina"), {12047, 425, 567, 284}, QStringLiteral("Página"), 8);
    // The four numbering controls touch each other, from 12047 to 13890, and read like "Página 2
    // de 3".
    piePagina.agregar(paginacion(QStringLiteral("fldpagX"), Control::Clase::NumeroPagina, {12614, 425, 567, 284}));
    piePagina.etiqueta(QStringLiteral("lblDe"), {13181, 425, 284, 284}, QStringLiteral("de"), 8, false,
                       Qt::AlignHCenter);
    piePagina.agregar(paginacion(QStringLiteral("fldPagY"), Control::Clase::TotalPaginas, {13465, 425, 425, 284}));
    // The grand total belongs to the last page only.
    piePagina.alFormatear = [this](Seccion& s) {
        // In a report of three pages, pages 1 and 2 get an empty total and page 3 the sum; a
        // report of one page shows it at once. By the last footer the records have been fetched,
        // so m_total is complete there.
        const bool ultima = paginaActual() == totalPaginas();
        s.control(QStringLiteral("lblEtqImpTotal")).visible = ultima;
        s.control(QStringLiteral("lblTotal")).texto = ultima ? m_total.formato() : QString();
    };
}

void ActRptInfTalonesCriterio::ReportStart()
{
    // A second run would otherwise add its amounts to those of the first.
    m_total = Importe();
}

void ActRptInfTalonesCriterio::FetchData(Registro& r)
{
    // At the end of the data there is no record, and nothing may be added to the total.
    if (finDatos())
        return;
    const QVariant importe = r.leido(QStringLiteral("dblImporte"));
    // A null amount counts as zero and is printed as zero: cents of 1250, null and 300 bring
    // m_total to 15.50. The sum is kept as Importe and not taken from the formatted text.
    const Importe i = Importe::deCentimos(importe.isNull() ? 0 : importe.toLongLong());
    m_total += i;
    r.fijar(QStringLiteral("dblImporte"), i.formato());
    r.fijar(QStringLiteral("dtmFechaVto"), FormatoInforme::fecha(r.leido(QStringLiteral("dtmFechaVto"))));
    r.fijar(QStringLiteral("dtmEnviado"), FormatoInforme::fecha(r.leido(QStringLiteral("dtmEnviado"))));
}
