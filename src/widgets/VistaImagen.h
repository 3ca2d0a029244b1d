#pragma once

#include <QPixmap>

class QImage;
class QSize;

// How the document views show a picture: at a zoom, shrunk to fit their
// frame with its proportions kept, never cut.
namespace VistaImagen {

/// `imagen` at `zoom` (1 when not positive), no larger than `limite`; a null
/// pixmap for an empty picture.
QPixmap ajustada(const QImage& imagen, const QSize& limite, double zoom = 1.0);

} // namespace VistaImagen
