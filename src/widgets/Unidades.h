#pragma once

class QWidget;

/// Sizes given in the old units of the windows (twips, the grid's character
/// units, points) turned into pixels of the screen, in one place.
namespace Unidades {

constexpr int kTwipsPorPulgada = 1440;
constexpr int kTwipsPorPunto = 20;

/// Twips to pixels at `dpi` dots per inch, rounded.
int twipsAPixeles(double twips, int dpi);
/// Pixels to twips at `dpi`.
int pixelesATwips(int pixeles, int dpi);
/// The widget's horizontal and vertical dots per inch.
int dpiX(const QWidget* w);
int dpiY(const QWidget* w);
/// A width in the grid's character units (one unit: the average character of
/// the widget's font plus its share of the cell margin) to pixels and back.
int caracteresAPixeles(double caracteres, const QWidget* w);
double pixelesACaracteres(int pixeles, const QWidget* w);

} // namespace Unidades
