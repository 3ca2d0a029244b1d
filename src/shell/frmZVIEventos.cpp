// The mouse and keys of the main window's two grids: sorting by a header,
// the command state and totals following the current remittance, the
// document images following the current document, the commands reached
// from a row, and when the two in-place edits start and end.
#include "frmZVI.h"

#include "AyudasSpread.h"
#include "CodigosTecla.h"
#include "EdicionFilas.h"
#include "TextoNumerico.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QAction>
#include <QTreeWidgetItem>

namespace {

double importeDeFila(fpSpread* g, int fila)
{
    return Tools::vntValorNumerico(g->GetText(4, fila), TextoNumerico::separadorDecimal());
}

} // namespace

void frmZVI::conectarGrids()
{
    for (int i = 0; i < 2; ++i) {
        fpSpread* g = sprGrid(i);
        Ventanas::conectar(g, &fpSpread::Click, this, [this, i](int col, int row) { sprGrid_Click(i, col, row); });
        Ventanas::conectar(g, &fpSpread::DblClick, this, [this, i](int col, int row) { sprGrid_DblClick(i, col, row); });
        Ventanas::conectar(g, &fpSpread::KeyDown, this,
                           [this, i](int& keyCode, int shift) { sprGrid_KeyDown(i, keyCode, shift); });
        Ventanas::conectar(g, &fpSpread::KeyPress, this, [this, i](int& keyAscii) { sprGrid_KeyPress(i, keyAscii); });
        Ventanas::conectar(g, &fpSpread::KeyUp, this,
                           [this, i](int& keyCode, int shift) { sprGrid_KeyUp(i, keyCode, shift); });
        // Only the description of a remittance and the amount of a document
        // are edited in place: every other cell stays closed, as if locked.
        Ventanas::conectar(g, &fpSpread::EditStart, this, [i](int col, int, bool& cancel) {
            if (col != (i == 0 ? 2 : 4))
                cancel = true;
        });
        Ventanas::conectar(g, &fpSpread::EditEnd, this, [this, i](int col, int row, bool cambio, bool& cancel) {
            sprGrid_EditEnd(i, col, row, cambio, cancel);
        });
        Ventanas::conectar(g, &fpSpread::LeaveCell, this,
                           [this, i](int col, int row, int newCol, int newRow, bool& cancel) {
                               sprGrid_LeaveCell(i, col, row, newCol, newRow, cancel);
                           });
    }
}

bool frmZVI::enEdicion(int index) const
{
    return sprGrid(index)->operationMode() == fpSpread::OperationMode::Normal;
}

void frmZVI::modoFilas(int index)
{
    sprGrid(index)->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
}

void frmZVI::sprGrid_Click(int index, int col, int row)
{
    fpSpread* g = sprGrid(index);
    if (row != 0) {
        fpSpread* remesas = sprGrid(0);
        if (remesas->isHidden() || row < 1 || row > remesas->MaxRows())
            return;
        remesas->setRow(row);
        remesas->setCol(1);
        QTreeWidgetItem* nodo = tvwDatos->SelectedItem();
        if (!nodo || nodo->text(0) != gstrAltaDocumentos)
            AplicarConjunto(Conjunto::Remesa, enviadaFilaRemesa(row));
        else
            AplicarConjunto(Conjunto::NuevosDocumentos);
        IdRemesa = IdFila(0, row);
        RellenaTotalesRemesa();
    } else if (col != 0 && g->MaxRows() > 0) {
        qint32 columna = col;
        Globals::OrdenarSpread(g, columna, false);
        if (index == 1)
            RefrescarImagenFila(g->ActiveRow());
    }
}

void frmZVI::seguirBusqueda()
{
    switch (ListaEnPantalla()) {
    case Lista::Remesas:
        if (busqueda.lngRowSelRem >= 1 && busqueda.lngRowSelRem <= sprGrid(0)->MaxRows()) {
            lngFilaSelRem = busqueda.lngRowSelRem;
            sprGrid_Click(0, 1, lngFilaSelRem);
        }
        break;
    case Lista::Talones:
        if (busqueda.lngRowSelOrd >= 1 && busqueda.lngRowSelOrd <= sprGrid(1)->MaxRows()) {
            lngFilaSelOrd = busqueda.lngRowSelOrd;
            RefrescarImagenFila(lngFilaSelOrd);
        }
        break;
    case Lista::Ninguna:
        break;
    }
}

void frmZVI::sprGrid_DblClick(int index, int col, int row)
{
    if (row <= 0)
        return;
    fpSpread* g = sprGrid(index);
    if (index == 0 && col == 1) {
        if (enviadaFilaRemesa(row)) {
            g->setRow(row);
            g->setCol(4);
            ejecutarMenu(QStringLiteral("mnuHerram_Historicos"));
        }
    } else if ((index == 0 && col == 2) || (index == 1 && col == 4)) {
        // A second double click ends the edit, whose end stores it.
        if (enEdicion(index)) {
            g->setEditMode(false);
            modoFilas(index);
        } else {
            g->setOperationMode(fpSpread::OperationMode::Normal);
        }
    } else {
        g->setRow(row);
        g->setCol(index == 1 ? 6 : 4);
        ejecutarMenu(QStringLiteral("mnuEdicion_Modificacion"));
    }
}

void frmZVI::sprGrid_KeyDown(int index, int& keyCode, int shift)
{
    Q_UNUSED(shift)
    fpSpread* g = sprGrid(index);
    if (enEdicion(index))
        return;
    // The commands run as from their menu items, so a command the list's
    // state has turned off is not run from the keyboard either.
    if (keyCode == CodigosTecla::vbKeyDelete && g->MaxRows() > 0) {
        if (Menu(QStringLiteral("mnuEdicion_Baja"))->isEnabled())
            ejecutarMenu(QStringLiteral("mnuEdicion_Baja"));
    } else if (keyCode == CodigosTecla::vbKeyReturn && g->MaxRows() > 0) {
        if (Menu(QStringLiteral("mnuEdicion_Modificacion"))->isEnabled())
            ejecutarMenu(QStringLiteral("mnuEdicion_Modificacion"));
    } else if (keyCode == CodigosTecla::vbKeyInsert) {
        // Its code is the character "-": the amount is not edited here.
        keyCode = 0;
    } else {
        sprGrid_KeyPress(index, keyCode);
    }
}

void frmZVI::sprGrid_KeyPress(int index, int& keyAscii)
{
    // Esc in an edit drops what was typed (the amount filter would swallow it).
    if (keyAscii == CodigosTecla::vbKeyEscape && sprGrid(index)->EditMode()) {
        sprGrid(index)->cancelarEdicion();
        keyAscii = 0;
        return;
    }
    if (index != 1)
        return;
    if (keyAscii == 33 || keyAscii == 34 || keyAscii == 38 || keyAscii == 40)
        return;
    fpSpread* g = sprGrid(1);
    if (g->MaxRows() == 0)
        return;
    const int fila = g->ActiveRow();
    g->setRow(fila);
    g->setCol(4);
    const bool editando = g->EditMode() && g->ActiveCol() == 4;
    QString texto = editando ? g->EditText() : g->GetText(4, fila);
    const QString antes = texto;
    EdicionFilas::FiltrarTeclaImporte(keyAscii, texto);
    if (texto != antes) {
        if (editando)
            g->setEditText(texto);
        else
            g->SetText(4, fila, texto);
    }
}

void frmZVI::sprGrid_KeyUp(int index, int keyCode, int shift)
{
    Q_UNUSED(shift)
    fpSpread* g = sprGrid(index);
    if (g->MaxRows() == 0)
        return;
    if (index == 0) {
        const bool mueve = keyCode == CodigosTecla::vbKeyDown || keyCode == CodigosTecla::vbKeyUp
                           || keyCode == CodigosTecla::vbKeyPageUp || keyCode == CodigosTecla::vbKeyPageDown;
        const int fila = g->ActiveRow();
        if (!mueve || g->isHidden() || fila < 1)
            return;
        g->setRow(fila);
        g->setCol(1);
        AplicarConjunto(Conjunto::Remesa, enviadaFilaRemesa(fila));
        IdRemesa = IdFila(0, fila);
        RellenaTotalesRemesa();
        return;
    }
    if (keyCode != CodigosTecla::vbKeyDown && keyCode != CodigosTecla::vbKeyUp && keyCode != 255)
        return;
    g->setCol(6);
    if (keyCode == 255 && mlngFilaPendienteOrd != 0) {
        g->setRow(mlngFilaPendienteOrd);
    } else if (mlngFilaPendienteOrd != 0) {
        // The move was shown when the cell was left.
        mlngFilaPendienteOrd = 0;
    } else {
        const int actual = g->ActiveRow();
        if (keyCode == CodigosTecla::vbKeyDown)
            g->setRow(actual + 1 <= g->MaxRows() ? actual + 1 : actual);
        else
            g->setRow(actual > 1 ? actual - 1 : actual);
    }
    RefrescarImagenFila(g->Row());
}

void frmZVI::sprGrid_EditEnd(int index, int col, int row, bool cambio, bool& cancel)
{
    // Nothing typed, or Esc: the cell holds the stored value still.
    if (!cambio || !enEdicion(index))
        return;
    fpSpread* g = sprGrid(index);
    if (index == 0 && col == 2) {
        const QString descripcion = EdicionFilas::DescripcionDeCelda(g->GetText(2, row));
        const double id = IdFila(0, row);
        // A refusal puts the stored text back; a saved one shows as stored
        // (trimmed, "|" as "/").
        if (!SaveDescRemesa(descripcion, id))
            cancel = true;
        else if (row <= g->MaxRows() && IdFila(0, row) == id)
            g->SetText(2, row, descripcion);
    } else if (index == 1 && col == 4) {
        SaveImporteTalones(importeDeFila(g, row), IdFila(1, row));
    }
}

void frmZVI::sprGrid_LeaveCell(int index, int col, int row, int newCol, int newRow, bool& cancel)
{
    Q_UNUSED(newCol)
    Q_UNUSED(cancel)
    // The edit ended (and was stored or undone) before the cell is left.
    if (enEdicion(index) && ((index == 0 && col == 2) || (index == 1 && col == 4)))
        modoFilas(index);
    if (newRow > 0 && newRow != row) {
        if (index == 0) {
            lngFilaSelRem = newRow;
        } else {
            lngFilaSelOrd = newRow;
            mlngFilaPendienteOrd = newRow;
            sprGrid_KeyUp(1, 255, 0);
        }
    }
}
