/*
 * Sorts a grid by a column, marking the direction in its header, and searches a column for a text.
 * The direction is one value shared by all grids, while the header marks tell whether the chosen
 * column was the one last sorted. The search selects the row it finds and returns its number, or
 * shows a box and returns 0.
 */
#include "AyudasSpread.h"

#include "Failure.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "fpSpread.h"

#include <optional>

namespace Globals {

namespace {

// Direction of the next sort on a marked column: 0 ascending, 1 descending.
qint16 g_direccion = 0;

QString sinMarcas(QString texto)
{
    texto.remove(kMarcaAsc);
    texto.remove(kMarcaDesc);
    return texto;
}

// An amount as the search compares it: the number written "#.00".
std::optional<QString> comoImporte(const QString& texto, bool delBuscador)
{
    std::optional<double> valor;
    if (delBuscador) {
        try {
            valor = Tools::vntValorNumerico(texto, TextoNumerico::separadorDecimal());
        } catch (const Failure&) {
            return std::nullopt; // words typed for an amount match no row
        }
    } else {
        if (texto.trimmed().isEmpty())
            return std::nullopt;
        valor = TextoNumerico::valorRegional(texto);
    }
    if (!valor)
        return std::nullopt;
    // Comparing the formatted text makes 12.5 and 12.50 equal.
    return Regional::actual().formatear(*valor, QStringLiteral("#.00"));
}

} // namespace

qint16 DireccionOrdenSpread()
{
    return g_direccion;
}

void ReiniciarOrdenSpread()
{
    g_direccion = 0;
}

void OrdenarSpread(fpSpread* grid, qint32& col, bool reiniciar)
{
    if (!grid || grid->MaxRows() <= 0)
        return;
    if (col < 0) {
        grid->Sort();
        return;
    }
    if (reiniciar)
        g_direccion = 0;
    const int filaAntes = grid->Row(), colAntes = grid->Col();
    grid->setRow(1);
    grid->setCol(col);
    // A picture cannot be ordered, so the last column stands in for it; col is changed for the
    // caller too.
    if (grid->cellType() == CellType::Picture)
        col = grid->MaxCols();
    grid->setRow(filaAntes);
    grid->setCol(colAntes);

    const QString cabecera = grid->GetText(col, 0);
    // An unmarked column starts ascending. Sorting it again finds the mark and goes descending,
    // and a third time ascending.
    if (!cabecera.contains(kMarcaAsc) && !cabecera.contains(kMarcaDesc))
        g_direccion = 0;
    for (int c = 1; c <= grid->MaxCols(); ++c) {
        const QString t = grid->GetText(c, 0);
        const QString limpio = sinMarcas(t);
        if (limpio != t)
            grid->SetText(c, 0, limpio);
    }
    const bool ascendente = g_direccion == 0;
    grid->SetText(col, 0, grid->GetText(col, 0) + (ascendente ? kMarcaAsc : kMarcaDesc));
    grid->setSortKey(1, col);
    grid->setSortKeyOrder(1, ascendente ? fpSpread::SortKeyOrder::Ascending : fpSpread::SortKeyOrder::Descending);
    g_direccion = ascendente ? 1 : 0;
    grid->Sort();
}

void DeseleccionarSpread(fpSpread* grid)
{
    if (grid)
        grid->ClearSelection();
}

qint32 lngBuscarEnSpread(fpSpread* grid, const QString& texto, qint16 col, qint16 filaInicio)
{
    if (col != 0 && !texto.trimmed().isEmpty()) {
        const bool importe = col == 4 || col == 6;
        // An amount that cannot be read stays empty and matches no row.
        const std::optional<QString> buscado = importe ? comoImporte(texto, true) : std::nullopt;
        for (int fila = std::max<int>(filaInicio, 1); fila <= grid->MaxRows(); ++fila) {
            const QString celda = grid->GetText(col, fila);
            const bool coincide = importe ? (buscado && comoImporte(celda, false) == buscado)
                                          : celda.contains(texto, Qt::CaseInsensitive);
            if (!coincide)
                continue;
            // Without a further hit the last one stays selected.
            DeseleccionarSpread(grid);
            grid->setRow(fila);
            grid->setSelModeSelected(true);
            grid->SetActiveCell(1, fila);
            grid->scrollTo(grid->model()->index(fila - 1, 0));
            return fila;
        }
    }
    // Also reached for column 0 or a blank text. A search begun at row 1 gets one message, a
    // continued one the other.
    MsgBox::Show(LoadResString(filaInicio == 1 ? 10751 : 10836), vb::vbInformation, LoadResString(10752), grid);
    return 0;
}

} // namespace Globals
