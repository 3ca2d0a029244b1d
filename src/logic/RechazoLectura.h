#pragma once

#include "Coleccion.h"

#include <QString>

class QWidget;

/// A read that no document took: its scans go and the clerk is told which
/// read it was, so that he passes it again.
namespace RechazoLectura {

/// Deletes the scans the read `dato` left in `carpeta` and shows the box
/// naming it, titled `titulo`, over `ventana`.
void rechazar(const QString& carpeta, const Coleccion& dato, const QString& titulo, QWidget* ventana);

/// Deletes the scans the read `dato` left in `carpeta`, and nothing else.
void descartarEscaneos(const QString& carpeta, const Coleccion& dato);

/// The folder the chosen reader model writes its scans into: the one its
/// configuration names, or the INI's image folder.
QString strCarpetaEscaneos();

} // namespace RechazoLectura
