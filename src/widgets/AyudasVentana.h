#pragma once

#include <QString>

class QLabel;
class QObject;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Window helpers every window uses the same way.

namespace Globals {

/// A label named `nombre` whose text comes from the string table through the
/// form translation (`codigo` as its "Tag"), or `texto` when it has none.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& codigo = QString(),
                 const QString& texto = QString());

/// Puts the window in the middle of its screen.
void CentrarFormulario(QWidget* ventana);
/// Fixes the window at the size its layout asks for once every nested
/// layout has taken its own size, from the innermost out, as they would
/// only after the window showed: it then appears at its whole size and is
/// never resized after the window system placed it.
void FijarTamano(QWidget* ventana);
/// Notes user activity; Esc (27) closes the window.
void TeclaEscape(int keyCode, QWidget* ventana);
/// Empties the window's boxes, unticks its check and option boxes, sets its
/// date pickers to now and empties its grids. Stops quietly at a failure.
void LimpiarControles(QWidget* ventana);

/// The screen's size in pixels, "1024X768".
QString strResolucionPantalla();
/// The image-view zoom for a screen resolution; `actual` for any other.
double dblZoomResolucion(const QString& resolucion, double actual);
/// Sets the "Zoom" property of an image view from the current resolution.
void AjustarZoom(QObject* vista);

/// Prints the label's picture on one page, as large as the page allows with
/// the label's proportions, at the page's top-left corner. False on any
/// failure (no picture, printer not ready).
bool blnAjustarImagen(QPrinter& impresora, const QLabel* imagen);

} // namespace Globals
