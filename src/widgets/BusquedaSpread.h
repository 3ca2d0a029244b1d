#pragma once

#include "EstadoBusqueda.h"

#include <QString>

class fpSpread;

/// Searching the main window's remittance and document grids.
namespace BusquedaSpread {

/// The text an amount field searches for: a number typed in any regional
/// form written "#,##0.00"; anything else searches for "0".
QString textoImporte(const QString& texto);

/// "Buscar siguiente": repeats the last search from the row after the last
/// hit of the grid on show. `lista` is the caption of the hidden label that
/// names it (text 10116 "Remesas" or 10117 "Documentos"); anything else, or
/// no search yet, does nothing. After the last hit the row kept is 0, so the
/// next one starts from row 1 again.
void BuscarSiguiente(EstadoBusqueda& estado, const QString& lista, fpSpread* remesas, fpSpread* documentos);

} // namespace BusquedaSpread
