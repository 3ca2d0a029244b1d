// The invoice references of the cheque-entry window: the first line's three
// boxes mirrored into row 1 of the grid, the references panel with its copy
// for Cancel, the total in cents and the check that every line has an
// amount.
#include "FrmMantenimientoTalones.h"

#include "CTalonesCtrl.h"
#include "CodigosTecla.h"
#include "EventosCaja.h"
#include "FiltrosTeclado.h"
#include "MsgBox.h"
#include "Regional.h"
#include "ReglasFichaTalon.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace CodigosTecla;

// Grid rows and columns count from 1 here, and every loop over the lines runs from 1 to MaxRows
// inclusive.
constexpr int kColFactura = 1;
constexpr int kColConcepto = 2;
constexpr int kColImporte = 3;

} // namespace

// The mirror hangs on textChanged, so it also runs when the program itself sets a box, not only
// when the clerk types. Code that fills the boxes from the grid has to raise mblnRellenandoFactura
// first.
void FrmMantenimientoTalones::conectarReferencias()
{
    for (QLineEdit* c : {txtNumFactura, txtConceptoFactura, txtImporteFactura})
        Ventanas::conectar(c, &QLineEdit::textChanged, this, [this, c] { EspejoFactura(c); });

    EventosCaja* imp = EventosCaja::de(txtImporteFactura);
    const auto formatear = [this](const QString& patron) {
        if (txtImporteFactura->text().isEmpty())
            return;
        // The same value: a value selected whole stays so, replaced by his
        // next key.
        const bool todo = txtImporteFactura->selectedText() == txtImporteFactura->text();
        // Setting a different text fires textChanged, so the reformatted amount also passes
        // through EspejoFactura into row 1. It drops the selection too, which is why it was noted
        // beforehand.
        txtImporteFactura->setText(formatoImporte(txtImporteFactura->text(), patron));
        if (todo)
            txtImporteFactura->selectAll();
    };
    // While the box has the focus the amount carries no thousands separators, which would get in
    // the way of editing; they come back when it is left.
    imp->gotFocus = [formatear] { formatear(QStringLiteral("#0.#0")); };
    imp->lostFocus = [formatear] { formatear(QStringLiteral("#,##0.#0")); };
    imp->keyPress = [this](int& key) { txtImporteFactura_KeyPress(key); };
    // Delete produces no character, so it never reaches the keyPress filter. It is put through the
    // same filter here as a backspace, in a local copy because the filter may change the key it is
    // given; a true result swallows the real key.
    imp->keyDown = [this](int& codigo, int) {
        if (codigo != vbKeyDelete)
            return;
        MarcarCambio();
        int atras = vbKeyBack;
        if (Globals::blnKeyPressImporte(txtImporteFactura, atras, 10, 2, true))
            codigo = 0;
    };
    // The amount has no maxLength test like the other two boxes: it moves on once the text has 13
    // characters or more, judged on key release, when the typed character is already in the box.
    imp->keyUp = [this](int, int) {
        const auto sigue = [this] { return CmdxAceptar->isEnabled() && txtImporteFactura->text().size() > 12; };
        if (sigue())
            AvanzarDesde(txtImporteFactura, 2, sigue);
    };
    // A character typed into a full number or concept is the next box's.
    for (QLineEdit* c : {txtNumFactura, txtConceptoFactura})
        SeguirAlLlenar(
            c, [c] { return c->text().size() >= c->maxLength() && !c->hasSelectedText(); }, {}, false, true);

    Ventanas::conectar(cmdMultiRefer, &QToolButton::clicked, this, &FrmMantenimientoTalones::cmdMultiRefer_Click);
    Ventanas::conectar(cmdAltaRef, &QPushButton::clicked, this, &FrmMantenimientoTalones::cmdAltaRef_Click);
    Ventanas::conectar(cmdBajaRef, &QPushButton::clicked, this, &FrmMantenimientoTalones::cmdBajaRef_Click);
    Ventanas::conectar(cmdAceptarMultiRefer, &QPushButton::clicked, this,
                       &FrmMantenimientoTalones::cmdAceptarMultiRefer_Click);
    Ventanas::conectar(cmdCancelarMultiRefer, &QPushButton::clicked, this,
                       &FrmMantenimientoTalones::cmdCancelarMultiRefer_Click);
    // Escape is set to 0 before cancelling so that it goes no further once the panel has closed.
    for (QPushButton* b : {cmdAceptarMultiRefer, cmdCancelarMultiRefer})
        EventosCaja::de(b)->keyDown = [this](int& codigo, int) {
            if (codigo == vbKeyEscape) {
                codigo = 0;
                cmdCancelarMultiRefer_Click();
            }
        };
    // Accepting and removing need at least one line. The modified flag raised here is what later
    // lets cmdAceptarMultiRefer_Click enable the window's own accept button.
    Ventanas::conectar(sprMultiReferencias, &fpSpread::Change, this, [this] {
        const bool hay = sprMultiReferencias->MaxRows() > 0;
        cmdAceptarMultiRefer->setEnabled(hay);
        cmdBajaRef->setEnabled(hay);
        if (hay)
            mblnReferenciasModificadas = true;
    });
    // While a cell is being edited, Escape is left to the grid; only outside editing does it
    // cancel the whole panel.
    Ventanas::conectar(sprMultiReferencias, &fpSpread::KeyDown, this, [this](int& codigo, int) {
        if (codigo == vbKeyEscape && !sprMultiReferencias->EditMode()) {
            codigo = 0;
            cmdCancelarMultiRefer_Click();
        }
    });
}

// Gives the amount cell of a row its numeric type with the regional separators. The methods here
// call it before writing an amount, and before reading one for the total or the copy. It leaves
// the grid's current row and column on that cell.
void FrmMantenimientoTalones::AjustarCeldaImporte(int fila)
{
    fpSpread* g = sprMultiReferencias;
    g->setRow(fila);
    g->setCol(kColImporte);
    g->setCellType(CellType::Float);
    const QString decimal = TextoNumerico::separadorDecimal();
    const QString miles = Tools::strSeparadorMiles();
    // The emptiness tests guard at(0), which must not be called on an empty string. The decimal
    // character falls back to a comma, the thousands one to a null character.
    g->setTypeFloatDecimalChar(decimal.isEmpty() ? QLatin1Char(',') : decimal.at(0));
    g->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
    g->setTypeFloatDecimalPlaces(2);
}

// Writes all three boxes into row 1, creating it if the grid is empty. The number is trimmed in
// either case; recortar decides only for the concept and the amount.
void FrmMantenimientoTalones::EscribirLinea1(bool recortar)
{
    fpSpread* g = sprMultiReferencias;
    if (g->MaxRows() == 0)
        g->setMaxRows(1);
    g->SetText(kColFactura, 1, txtNumFactura->text().trimmed());
    g->SetText(kColConcepto, 1, recortar ? txtConceptoFactura->text().trimmed() : txtConceptoFactura->text());
    AjustarCeldaImporte(1);
    g->SetText(kColImporte, 1, recortar ? txtImporteFactura->text().trimmed() : txtImporteFactura->text());
}

// Runs on each change of a first-line box and keeps row 1 equal to the three boxes. Clearing all
// three removes the line, a refill from the grid skips one write, and any other change writes just
// the cell of the box that changed.
void FrmMantenimientoTalones::EspejoFactura(QLineEdit* caja)
{
    const bool importe = caja == txtImporteFactura;
    if (importe)
        CalcularTotalReferencias();
    if (!mblnCargando)
        MarcarCambio();
    // The concept box tests the texts as they stand, the others trimmed.
    const bool tal = caja == txtConceptoFactura;
    const auto vacia = [tal](const QLineEdit* c) { return tal ? c->text().isEmpty() : c->text().trimmed().isEmpty(); };
    const bool todosVacios = vacia(txtNumFactura) && vacia(txtConceptoFactura) && vacia(txtImporteFactura);
    fpSpread* g = sprMultiReferencias;
    if (todosVacios) {
        if (g->MaxRows() == 1) {
            g->setMaxRows(0);
        } else if (g->MaxRows() > 1) {
            // With lines A and B, emptying the boxes deletes A, B becomes row 1, and the accept
            // handler brings B into the boxes. That handler sets the boxes again, so this method
            // is re-entered from here.
            g->DeleteRows(1, 1);
            cmdAceptarMultiRefer_Click();
        }
    } else if (mblnRellenandoFactura) {
        // The flag covers a single change: this call consumes it without touching the grid.
        mblnRellenandoFactura = false;
    } else {
        if (g->MaxRows() == 0)
            g->setMaxRows(1);
        if (caja == txtNumFactura) {
            g->SetText(kColFactura, 1, caja->text().trimmed());
        } else if (caja == txtConceptoFactura) {
            g->SetText(kColConcepto, 1, caja->text());
        } else {
            AjustarCeldaImporte(1);
            g->SetText(kColImporte, 1, caja->text());
        }
    }
    // By now row 1 holds the new amount, so this total includes it. The amount never advances from
    // here; the other two boxes do when the text reaches maxLength.
    if (importe)
        CalcularTotalReferencias();
    else if (CmdxAceptar->isEnabled() && caja->text().size() == caja->maxLength())
        AvanzarDesde(caja, 1, [this, caja] { return CmdxAceptar->isEnabled() && caja->text().size() == caja->maxLength(); });
}

void FrmMantenimientoTalones::txtImporteFactura_KeyPress(int& keyAscii)
{
    // The filter may overwrite keyAscii, so the original key is kept for the tests below and for
    // handing on to the next box.
    const int tecla = keyAscii;
    Globals::blnKeyPressImporte(txtImporteFactura, keyAscii, 10, 2, false);
    if (!CmdxAceptar->isEnabled())
        return;
    const QString separador = TextoNumerico::separadorDecimal();
    // Only a key the filter refused, left at 0, can move the focus on. A refused separator does
    // not count: a second comma in the amount stays where it is.
    if (tecla == '.' || tecla == ',' || (!separador.isEmpty() && QChar(tecla) == separador.at(0)) || keyAscii != 0)
        return;
    // A refused key means "next box" only if the amount is already full. Repeats of a held key are
    // left out, so holding a digit down does not run on into the following box.
    if (!ReglasFichaTalon::blnImporteReferenciaLleno(txtImporteFactura->text(), separador)
        || EventosCaja::de(txtImporteFactura)->repeticion())
        return;
    // The customer key box is the second stop after the amount. Only a
    // character goes on into it: Enter moves on and types nothing. The move
    // is made now, so that the keys after it follow it there.
    if (tecla >= 32 && txtClaveCli->text().size() < txtClaveCli->maxLength())
        mintTeclaPendiente = tecla;
    AvanzarAhora(txtImporteFactura, 2);
}

// The panel. -----------------------------------------------------------------------

void FrmMantenimientoTalones::cmdMultiRefer_Click()
{
    // Switched on while the panel is up; both accepting and cancelling switch it off again.
    TabStopPaneles(true);
    const bool hayCajas = !txtNumFactura->text().trimmed().isEmpty() || !txtConceptoFactura->text().trimmed().isEmpty()
                          || !txtImporteFactura->text().trimmed().isEmpty();
    // A stored document's lines came with it when the window loaded: the
    // grid already holds what the clerk left of them, and is never reloaded.
    if (hayCajas)
        EscribirLinea1(true);
    const bool hay = sprMultiReferencias->MaxRows() > 0;
    cmdAceptarMultiRefer->setEnabled(hay);
    cmdBajaRef->setEnabled(hay);
    // The copy is taken after row 1 has been brought level with the boxes, so Cancel returns to
    // what the boxes showed on opening, not to an older row.
    GuardarCopiaReferencias();
    MostrarPanel(fraMultiReferencia, QStringLiteral("MULTIREFER"));
    sprMultiReferencias->setFocus();
}

// The new line starts without an amount, and accepting is refused until it gets one or is removed.
void FrmMantenimientoTalones::cmdAltaRef_Click()
{
    fpSpread* g = sprMultiReferencias;
    g->setMaxRows(g->MaxRows() + 1);
    AjustarCeldaImporte(g->MaxRows());
    g->SetActiveCell(kColFactura, g->MaxRows());
    g->setFocus();
}

void FrmMantenimientoTalones::cmdBajaRef_Click()
{
    fpSpread* g = sprMultiReferencias;
    if (g->MaxRows() > 0 && g->ActiveRow() >= 1)
        g->DeleteRows(g->ActiveRow(), 1);
    if (g->MaxRows() == 0)
        cmdBajaRef->setEnabled(false);
}

// Takes the grid as final, shows its first line in the boxes and returns to the cheque. If a line
// lacks its amount, boxes, total and modified flag stay as they were. EspejoFactura also calls it
// with no panel open.
void FrmMantenimientoTalones::cmdAceptarMultiRefer_Click()
{
    if (blnReferenciasConImporte()) {
        CalcularTotalReferencias();
        mblnRellenandoFactura = true;
        fpSpread* g = sprMultiReferencias;
        if (g->MaxRows() > 0) {
            txtNumFactura->setText(g->GetText(kColFactura, 1));
            txtConceptoFactura->setText(g->GetText(kColConcepto, 1));
            AjustarCeldaImporte(1);
            const QString importe = g->GetText(kColImporte, 1);
            txtImporteFactura->setText(importe.isEmpty() ? QString()
                                                         : formatoImporte(importe, QStringLiteral("#,##0.#0")));
        } else {
            // The grid is empty here, but the other boxes may still hold text. Without the flag,
            // clearing the number would make EspejoFactura create row 1 again. As each change can
            // use the flag up, it is raised again before the next box.
            txtNumFactura->setText(QString());
            mblnRellenandoFactura = true;
            txtConceptoFactura->setText(QString());
            mblnRellenandoFactura = true;
            txtImporteFactura->setText(QString());
        }
        VolverAlTalon();
        if (mblnReferenciasModificadas) {
            CmdxAceptar->setEnabled(true);
            mblnReferenciasModificadas = false;
        }
    }
    TabStopPaneles(false);
}

// Only the grid is put back: edits in the panel do not reach the boxes until they are accepted, so
// the boxes need no restoring.
void FrmMantenimientoTalones::cmdCancelarMultiRefer_Click()
{
    fraListaCliente->hide();
    fraMultiReferencia->hide();
    RestaurarCopiaReferencias();
    VolverAlTalon();
    mblnReferenciasModificadas = false;
    TabStopPaneles(false);
}

// Rebuilds the total from every grid row instead of adjusting the old one, so it holds after edits
// and deletions alike. It is kept in whole cents: 10,50 and 2,25 give 1275.
void FrmMantenimientoTalones::CalcularTotalReferencias()
{
    QStringList importes;
    for (int r = 1; r <= sprMultiReferencias->MaxRows(); ++r) {
        AjustarCeldaImporte(r);
        importes << sprMultiReferencias->GetText(kColImporte, r);
    }
    mcurTotalReferencias = ReglasFichaTalon::totalReferencias(importes).centimos();
}

// A failed read is shown to the clerk and goes no further, so the caller gets no sign of it. A
// label that is not a number converts to 0.
void FrmMantenimientoTalones::CargarReferencias()
{
    try {
        CTalonesCtrl().GetMultiReferencias(sprMultiReferencias, lblCodTalon->text().toDouble());
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}

// Stops at the first line with an empty amount, warns and returns false. Only empty text fails: a
// typed zero passes, and so does a grid with no lines.
bool FrmMantenimientoTalones::blnReferenciasConImporte()
{
    for (int r = 1; r <= sprMultiReferencias->MaxRows(); ++r) {
        if (!sprMultiReferencias->GetText(kColImporte, r).isEmpty())
            continue;
        MsgBox::Show(LoadResString(11354), vb::vbExclamation | vb::vbOKOnly, LoadResString(11202), this);
        // The grid takes the focus only when its panel is up.
        if (fraMultiReferencia->isVisible()) {
            sprMultiReferencias->setFocus();
            sprMultiReferencias->SetActiveCell(kColImporte, r);
        }
        return false;
    }
    return true;
}

void FrmMantenimientoTalones::GuardarCopiaReferencias()
{
    marrCopiaReferencias.clear();
    fpSpread* g = sprMultiReferencias;
    for (int r = 1; r <= g->MaxRows(); ++r) {
        AjustarCeldaImporte(r);
        CopiaReferencia c;
        c.NumFact = g->GetText(kColFactura, r);
        c.Concepto = g->GetText(kColConcepto, r);
        c.ImporteTexto = g->GetText(kColImporte, r);
        // A one-item list makes the sum parse this single amount by the same rules as the total.
        c.Importe = ReglasFichaTalon::totalReferencias({c.ImporteTexto}).centimos();
        marrCopiaReferencias.append(c);
    }
    // An empty grid is stored as one blank entry, which RestaurarCopiaReferencias recognises and
    // turns back into no rows.
    if (marrCopiaReferencias.isEmpty())
        marrCopiaReferencias.append(CopiaReferencia{});
}

void FrmMantenimientoTalones::RestaurarCopiaReferencias()
{
    fpSpread* g = sprMultiReferencias;
    g->setMaxRows(0);
    if (marrCopiaReferencias.isEmpty())
        return;
    const CopiaReferencia& primera = marrCopiaReferencias.first();
    if (primera.NumFact.isEmpty() && primera.Concepto.isEmpty() && primera.Importe <= 0)
        return;
    for (const CopiaReferencia& c : marrCopiaReferencias) {
        // Rows are appended one by one, so the lines return in their copied order.
        const int r = g->MaxRows() + 1;
        g->setMaxRows(r);
        g->SetText(kColFactura, r, c.NumFact);
        g->SetText(kColConcepto, r, c.Concepto);
        AjustarCeldaImporte(r);
        // A line kept without an amount comes back without one.
        g->SetText(kColImporte, r, c.ImporteTexto);
    }
}
