#pragma once

#include <QImage>
#include <QString>

class Coleccion;

// The pictures the simulated reader "scans": drawn from the document's data
// so that a user can tell the documents apart on screen.
namespace ImagenesSimulador {

QImage anverso(const Coleccion& datos);
QImage reverso(const Coleccion& datos);
QImage anversoFallido(qint32 numero);
QImage reversoFallido(qint32 numero);

/// True when TIFF images can be written (the image-formats plugin).
bool hayTiff();

/// Writes `imagen` to `ruta` in `formato` ("tiff", "jpeg"); false with
/// `problema` set when it could not.
bool guardar(const QImage& imagen, const QString& ruta, const char* formato, QString& problema);

} // namespace ImagenesSimulador
