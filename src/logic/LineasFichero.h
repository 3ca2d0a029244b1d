#pragma once

#include <QByteArray>
#include <QStringList>

/// The lines of the text files the bank delivers (the customer file and the
/// users-and-companies file): Windows-1252 text whose lines end at CR LF, at
/// a CR alone or at a LF alone.
namespace LineasFichero {

/// Every line of `contenido` without its end. The text after the last line
/// end is a line when it is not empty, so a last line without an end is
/// kept and a file ending in a line end gives no empty line after it.
QStringList partir(const QByteArray& contenido);

/// The whole content of a regular file; a missing or unreadable file, a
/// folder, a device or a pipe is a failure of `fuente` naming it.
QByteArray leer(const QString& ruta, const char* fuente);

} // namespace LineasFichero
