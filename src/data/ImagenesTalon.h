#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

/// A document's image row, read whole: both image files byte for byte with
/// their sizes and the image name.
struct ImagenesTalon {
    bool existe = false;  ///< false when the document has no image row
    qint64 CodTalon = 0;
    QByteArray ImgTalonANV;
    QVariant SizeImgANV;  ///< bytes of the front image; Null when not stored
    QByteArray ImgTalonREV;
    QVariant SizeImgREV;
    QVariant NombreImg;   ///< Null when not stored

    /// As the capture windows judge it: a row with a name and both sizes above 0.
    bool tieneImagenes() const
    {
        return existe && NombreImg.isValid() && !NombreImg.isNull() && SizeImgANV.toLongLong() > 0
               && SizeImgREV.toLongLong() > 0;
    }
};
