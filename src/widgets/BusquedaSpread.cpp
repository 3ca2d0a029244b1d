/*
 * Prepares the text of an amount search and repeats the last search, writing each grid's hit row
 * back to the shared EstadoBusqueda so that both grids advance independently.
 */
#include "BusquedaSpread.h"

#include "AyudasSpread.h"
#include "Regional.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"

#include <cmath>

namespace BusquedaSpread {

QString textoImporte(const QString& texto)
{
    const std::optional<double> valor = TextoNumerico::valorRegional(texto.trimmed());
    // The limit keeps the product by 100 at 9e17 or less, inside llround's 64-bit range; 12.5
    // becomes 1250 hundredths.
    if (!valor || !std::isfinite(*valor) || std::fabs(*valor) > 9e15)
        return QStringLiteral("0");
    return Regional::actual().formatearCentimos(std::llround(*valor * 100.0), QStringLiteral("#,##0.00"));
}

void BuscarSiguiente(EstadoBusqueda& estado, const QString& lista, fpSpread* remesas, fpSpread* documentos)
{
    if (estado.strBusqueda.isEmpty() || estado.ColElegida == 0)
        return;
    qint32* fila = nullptr;
    fpSpread* grid = nullptr;
    if (lista == LoadResString(10116)) {
        fila = &estado.lngRowSelRem;
        grid = remesas;
    } else if (lista == LoadResString(10117)) {
        fila = &estado.lngRowSelOrd;
        grid = documentos;
    }
    // Also covers a caption that matched neither list.
    if (!grid)
        return;
    *fila = Globals::lngBuscarEnSpread(grid, estado.strBusqueda, estado.ColElegida, qint16(*fila + 1));
}

} // namespace BusquedaSpread
