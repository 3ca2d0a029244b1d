/*
 * Converts sizes between twips, the grid's character units and pixels, falling back on 96 dpi and
 * a 7 pixel character when there is no widget.
 */
#include "Unidades.h"

#include <QFontMetrics>
#include <QWidget>

#include <cmath>

namespace Unidades {

int twipsAPixeles(double twips, int dpi)
{
    // At 96 dpi, 1440 twips give 96 pixels and 15 twips give 1.
    return int(std::lround(twips * dpi / kTwipsPorPulgada));
}

int pixelesATwips(int pixeles, int dpi)
{
    return dpi > 0 ? int(std::lround(double(pixeles) * kTwipsPorPulgada / dpi)) : 0;
}

int dpiX(const QWidget* w)
{
    return w ? w->logicalDpiX() : 96;
}

int dpiY(const QWidget* w)
{
    return w ? w->logicalDpiY() : 96;
}

namespace {
// Cell text is drawn with a margin; a width of n characters leaves room for it.
constexpr int kMargenCeldaPx = 6;

int anchoCaracter(const QWidget* w)
{
    const int ancho = w ? QFontMetrics(w->font()).averageCharWidth() : 7;
    return ancho > 0 ? ancho : 7;
}
} // namespace

int caracteresAPixeles(double caracteres, const QWidget* w)
{
    if (caracteres <= 0)
        return 0;
    // Ten characters of 7 pixels give 70 + 6 = 76; the way back takes the 6 off before dividing. A
    // width of zero gets no margin, so it stays zero.
    return int(std::lround(caracteres * anchoCaracter(w))) + kMargenCeldaPx;
}

double pixelesACaracteres(int pixeles, const QWidget* w)
{
    if (pixeles <= kMargenCeldaPx)
        return 0;
    return double(pixeles - kMargenCeldaPx) / anchoCaracter(w);
}

} // namespace Unidades
