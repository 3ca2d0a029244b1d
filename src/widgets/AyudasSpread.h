#pragma once

#include <QString>
#include <QtGlobal>

class fpSpread;

// Sorting, searching and deselecting the rows of the program's grids, the
// same way in every window.

namespace Globals {

/// The header marks of the column a grid is sorted on.
inline const QString kMarcaAsc = QStringLiteral(" - ASC");
inline const QString kMarcaDesc = QStringLiteral(" - DESC");

/// Sorts the grid's rows on column `col`, ascending the first time and then
/// alternating (one direction shared by every grid of the run), and marks
/// its header " - ASC" or " - DESC". A picture column sorts on the last
/// column instead, and `col` receives it. `col` < 0 sorts again with the
/// grid's current keys and changes no header. `reiniciar` starts ascending.
void OrdenarSpread(fpSpread* grid, qint32& col, bool reiniciar);
/// 0: the next sort is ascending; 1: descending.
qint16 DireccionOrdenSpread();
/// Back to ascending (a new run, tests).
void ReiniciarOrdenSpread();

/// Selects the first row from `filaInicio` whose cell in `col` matches
/// `texto` (columns 4 and 6 as amounts, others as text contained without
/// regard to case), moves to its column 1 and returns it; 0 with the
/// "Buscador" message when none matches.
qint32 lngBuscarEnSpread(fpSpread* grid, const QString& texto, qint16 col, qint16 filaInicio);

/// Every row of the grid loses its selection.
void DeseleccionarSpread(fpSpread* grid);

} // namespace Globals
