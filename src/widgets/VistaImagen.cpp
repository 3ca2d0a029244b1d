/*
 * Scales a picture by the zoom, then shrinks the result to the limit if either side exceeds it.
 */
#include "VistaImagen.h"

#include <QImage>
#include <QSize>
#include <QSizeF>

namespace VistaImagen {

QPixmap ajustada(const QImage& imagen, const QSize& limite, double zoom)
{
    if (imagen.isNull())
        return QPixmap();
    // Written as a negation so that a NaN zoom also becomes 1.
    if (!(zoom > 0))
        zoom = 1.0;
    QSize tam = (QSizeF(imagen.size()) * zoom).toSize();
    // 400x200 within 100x100 becomes 100x50.
    if (tam.width() > limite.width() || tam.height() > limite.height())
        tam.scale(limite, Qt::KeepAspectRatio);
    if (tam.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(imagen.scaled(tam, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace VistaImagen
