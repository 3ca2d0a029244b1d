// The two grids of the main window's right pane (remittances and
// documents), the totals band under them and the proportional column widths.
#include "frmZVI.h"

#include "AyudasSpread.h"
#include "CRemesasCtrl.h"
#include "CTalonesCtrl.h"
#include "Failure.h"
#include "FormatoPantalla.h"
#include "Importe.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "Unidades.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QLabel>
#include <QWidget>

// Tells a sent remittance by the picture in column 1, so the grid must already be loaded. The
// picture is read from the grid's current cell, hence the current row and column are saved and put
// back; otherwise a mere question would move them under the caller. A row out of range counts as
// not sent.
bool frmZVI::enviadaFilaRemesa(int fila) const
{
    fpSpread* g = sprGrid(0);
    if (fila < 1 || fila > g->MaxRows())
        return false;
    const int col = g->Col(), row = g->Row();
    g->setCol(1);
    g->setRow(fila);
    const bool enviada = g->TypePictPicture() == CRemesasCtrl::ImgEnviada;
    g->setCol(col);
    g->setRow(row);
    return enviada;
}

double frmZVI::IdFila(int index, int fila) const
{
    // The id is in column 4 for remittances and column 6 for documents, as text, so it is parsed
    // with the regional decimal separator.
    return Tools::vntParteEntera(sprGrid(index)->GetText(index == 0 ? 4 : 6, fila), TextoNumerico::separadorDecimal());
}

void frmZVI::Carga_Spr_remesas(const QString& strTipo)
{
    fpSpread* g = sprGrid(0);
    g->setReDraw(false);
    const qint32 r = CRemesasCtrl().LoadSprRemesas(g, strTipo);
    // When the load reports anything but 0, the caption, the totals and the command set are not
    // renewed here, though the grid is still shown.
    if (r == 0) {
        fijarlblMemo(QStringLiteral("0116"));
        VaciaTotales();
        // An empty list leaves the id at 0; otherwise it is set again at the end from the active
        // row.
        IdRemesa = 0;
        if (g->MaxRows() > 0) {
            // Columns 1 and 3 are shown first because an earlier load for gstrAltaDocumentos may
            // have hidden them.
            g->setColHidden(1, false);
            g->setColHidden(3, false);
            g->setCol(2);
            g->setRow(1);
            if (strTipo != gstrAltaDocumentos) {
                g->setLock(false);
                AplicarConjunto(Conjunto::Remesa, enviadaFilaRemesa(1));
            } else {
                g->setColHidden(1, true);
                g->setColHidden(3, true);
                g->setLock(true);
                AplicarConjunto(Conjunto::NuevosDocumentos);
            }
        } else {
            AplicarConjunto(Conjunto::ListaVacia);
        }
    }
    g->show();
    mostrarImagenes(false);
    Picture2->hide();
    Picture3->hide();
    cmdxAnvRev->hide();
    sprGrid(1)->hide();
    // A negative column makes OrdenarSpread sort again by the keys already set, leaving the header
    // marks and the direction alone. The sort must come before the selection below, which goes by
    // row number.
    qint32 col = -1;
    Globals::OrdenarSpread(g, col, true);
    g->setReDraw(true);
    // A remembered row beyond the new list falls back to the first: row 7 of a list now 3 long
    // becomes 1. Zero means no row is remembered.
    if (lngFilaSelRem > g->MaxRows())
        lngFilaSelRem = 1;
    if (lngFilaSelRem != 0) {
        g->ClearSelection();
        g->setRow(lngFilaSelRem);
        g->setSelModeSelected(true);
        // The totals and the commands follow the row that stays selected.
        g->SetActiveCell(1, lngFilaSelRem);
    }
    if (g->MaxRows() > 0) {
        const int fila = g->ActiveRow() >= 1 && g->ActiveRow() <= g->MaxRows() ? g->ActiveRow() : 1;
        IdRemesa = IdFila(0, fila);
        RellenaTotalesRemesa();
        // Notes that the totals on show already belong to this remittance.
        m_totalesRecientes = true;
        m_totalesDe = IdRemesa;
    }
}

// Lists the documents of IdRemesa, so that id must be set before the call.
void frmZVI::Carga_Spr_Talones(bool blnSinRemesar)
{
    fpSpread* g = sprGrid(1);
    g->setReDraw(false);
    const qint32 r = CTalonesCtrl().LoadSprTalones(g, IdRemesa, blnSinRemesar);
    qint32 col = -1;
    Globals::OrdenarSpread(g, col, false);
    if (r == 0) {
        fijarlblMemo(QStringLiteral("0117"));
        lblMemo->hide();
        RellenaTotalesRemesa();
        AplicarConjunto(g->MaxRows() > 0 ? Conjunto::Documento : Conjunto::ListaVacia);
    }
    // Set whatever the load returned, so that ListaEnPantalla agrees with the grid shown below.
    fijarlblMemo(QStringLiteral("0117"));
    g->show();
    LimpiarImagenes();
    mostrarImagenes(true);
    sprGrid(0)->hide();
    g->setReDraw(true);
    // Three steps choose the row and the last to apply wins. The row in busqueda comes first, then
    // row 1 if not exactly one row is selected, then lngFilaSelOrd if it is above 0. With
    // lngRowSelOrd 3 and lngFilaSelOrd 2, row 2 ends up selected and its image is shown.
    if (busqueda.lngRowSelOrd >= 1 && busqueda.lngRowSelOrd <= g->MaxRows()) {
        g->ClearSelection();
        g->setRow(busqueda.lngRowSelOrd);
        g->setSelModeSelected(true);
    }
    if (g->MaxRows() > 0 && g->SelModeSelCount() != 1) {
        g->ClearSelection();
        g->setRow(1);
        g->setSelModeSelected(true);
        busqueda.lngRowSelOrd = 1;
    }
    if (g->MaxRows() > 0) {
        if (lngFilaSelOrd > g->MaxRows())
            lngFilaSelOrd = 1;
        if (lngFilaSelOrd > 0) {
            g->ClearSelection();
            g->setRow(lngFilaSelOrd);
            g->setSelModeSelected(true);
        }
        const QList<int> seleccion = g->SelectedRows();
        RefrescarImagenFila(seleccion.isEmpty() ? 1 : seleccion.first());
    } else {
        LimpiarImagenes();
    }
}

void frmZVI::mostrarImagenes(bool si)
{
    Picture1->setVisible(si);
    // The image area takes room only while documents are listed.
    fraImagenes->setVisible(si);
}

void frmZVI::LimpiarImagenes()
{
    Painting1->clear();
    Painting2->clear();
    Image1->clear();
    cmdxAnvRev->hide();
}

// The labels are found by object name and used at once, so these names must match those given in
// the form.
void frmZVI::VaciaTotales()
{
    const QString cero = FormatoPantalla::importe(Importe());
    findChild<QLabel*>(QStringLiteral("lblNumTalones"))->setText(QStringLiteral("0"));
    findChild<QLabel*>(QStringLiteral("lblImporteTotal"))->setText(cero);
    findChild<QLabel*>(QStringLiteral("lblTotalAct"))->setText(QStringLiteral("0"));
    findChild<QLabel*>(QStringLiteral("lblimporteTotalActivadas"))->setText(cero);
    findChild<QLabel*>(QStringLiteral("lblTotalDesac"))->setText(QStringLiteral("0"));
}

// Works on the current IdRemesa. A failure ends in a box here, so the callers carry on with their
// loading.
void frmZVI::RellenaTotalesRemesa()
{
    try {
        CRemesasCtrl().GetTotalesYActivos(this, IdRemesa);
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbInformation, LoadResString(10675));
    }
}

// Widths in twips, indexed by column number; entry 0 belongs to no column and is the starting sum
// in AjustarColumnas.
void frmZVI::InicializarAnchosColumnas()
{
    mstrAnchosColumnas[0] = {QStringLiteral("820"), QStringLiteral("240"), QStringLiteral("4635"), QStringLiteral("3360")};
    mstrAnchosColumnas[1] = {QStringLiteral("820"),  QStringLiteral("240"), QStringLiteral("2700"), QStringLiteral("1900"),
                             QStringLiteral("1300"), QStringLiteral("900"), QString(),              QStringLiteral("815"),
                             QStringLiteral("815"),  QStringLiteral("815")};
}

void frmZVI::AjustarColumnas()
{
    InicializarAnchosColumnas();
    const QString sep = TextoNumerico::separadorDecimal();
    for (int i = 0; i < 2; ++i) {
        fpSpread* g = sprGrid(i);
        // Both grids fill the pane's width, whichever is on show.
        const double W = Unidades::pixelesATwips(picVarios->width(), 96) - 30;
        const double R = i == 0 ? 8025 : 8330;
        const auto entrada = [&](int c) { return Tools::vntValorNumerico(mstrAnchosColumnas[std::size_t(i)][std::size_t(c)], sep); };
        double S = entrada(0);
        const int ultima = i == 0 ? g->MaxCols() - 2 : g->MaxCols() - 1;
        for (int c = 2; c <= ultima; ++c) {
            // Each column gets its share of the width W. With W 8025 in the remittances grid,
            // columns 2 and 3 get 4635 and 3360, and S reaches 820 + 4635 + 3360 = 8815.
            g->setColWidthTwips(c, int(W * entrada(c) / R));
            S += g->ColWidthTwips(c);
            if (float(W) < float(S)) {
                if (i == 1 && c == 8) {
                    // A sixth of column 8 comes off each of five other columns and then off column
                    // 8 itself, its full width in all: 840 gives six cuts of 140. The sixth is
                    // taken before column 8 changes.
                    const int sexto = g->ColWidthTwips(8) / 6;
                    for (int k : {2, 3, 4, 5, 7})
                        g->setColWidthTwips(k, g->ColWidthTwips(k) - sexto);
                    g->setColWidthTwips(8, g->ColWidthTwips(8) - g->ColWidthTwips(8) / 6);
                } else if (i == 0 && c == 3) {
                    // The excess is split between the two columns: 8815 over 8025 gives 395 each,
                    // leaving 4240 and 2965, which with the 820 fill 8025 exactly.
                    const double D = (S - W) / 2;
                    g->setColWidthTwips(2, int(g->ColWidthTwips(2) - D));
                    g->setColWidthTwips(3, int(g->ColWidthTwips(3) - D));
                }
            }
        }
        // The hidden id columns.
        g->setColWidthTwips(i == 0 ? 4 : 6, 0);
    }
}

QString frmZVI::strlblMemo() const
{
    return lblMemo->text();
}
