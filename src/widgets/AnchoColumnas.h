#pragma once

#include <initializer_list>

class fpSpread;

namespace Globals {

/// Widens the grid's columns `columnas` so that their header and every cell
/// show whole, and the grid itself so that its shown columns need no sideways
/// scroll, as far as most of its screen allows. It never narrows anything.
void AjustarColumnasSpread(fpSpread* grid, std::initializer_list<int> columnas);

} // namespace Globals
