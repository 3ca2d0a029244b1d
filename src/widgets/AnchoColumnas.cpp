/*
 * Fits the given columns first, then adds up frame, scroll bar, row header and shown columns, and
 * raises the grid's minimum width to that sum, capped at 80% of the screen's available width.
 */
#include "AnchoColumnas.h"

#include "fpSpread.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace Globals {

void AjustarColumnasSpread(fpSpread* grid, std::initializer_list<int> columnas)
{
    for (int c : columnas)
        grid->AjustarAncho(c, true);
    int total = grid->frameWidth() * 2 + grid->verticalScrollBar()->sizeHint().width();
    if (!grid->verticalHeader()->isHidden())
        total += grid->verticalHeader()->width();
    // The grid numbers its columns from 1, the Qt calls from 0.
    for (int c = 1; c <= grid->MaxCols(); ++c)
        if (!grid->isColumnHidden(c - 1))
            total += grid->columnWidth(c - 1);
    // The window around the grid still has to fit the screen.
    if (const QScreen* pantalla = grid->screen())
        total = std::min(total, pantalla->availableGeometry().width() * 8 / 10);
    if (grid->minimumWidth() < total)
        grid->setMinimumWidth(total);
}

} // namespace Globals
