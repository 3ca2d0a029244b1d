#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/// The lines of the text files the bank delivers (the customer file and the
/// users-and-companies file): Windows-1252 text whose lines end at CR LF, at
/// a CR alone or at a LF alone. A line's end is not part of it; a last line
/// without an end is a line, and a file ending in a line end has no empty
/// line after it.
namespace LineasFichero {

/// The longest line read, in bytes. Records are far shorter: a longer line
/// is a file of another kind, or one without line ends.
constexpr qsizetype kLargoMaximo = 4096;
/// The number of the failure of a file that is not lines of text.
constexpr long kFormatoNoValido = 321;

/// Reads a file line by line, holding one block and one line at a time, so
/// that its memory does not grow with the file.
class Lector {
public:
    /// Opens `ruta`: a missing or unreadable file, a folder, a device or a
    /// pipe is a failure of `fuente` naming it.
    Lector(const QString& ruta, const char* fuente);
    /// Reads from a device already open.
    Lector(QIODevice& origen, const char* fuente);

    /// The next line's bytes, without its end; false after the last one. A
    /// line longer than kLargoMaximo bytes (kFormatoNoValido) or a read
    /// error is a failure naming the line.
    bool siguiente(QByteArray& linea);
    /// The lines given so far: the number of the last one.
    qsizetype numero() const { return m_numero; }
    /// CRC-32 of the bytes read so far: of the whole file once siguiente()
    /// said false.
    quint32 crc() const { return m_crc; }
    /// The file's path as its failures name it.
    QString ruta() const;

private:
    bool llenar();

    QFile m_fichero;
    QIODevice* m_origen = nullptr;
    QString m_fuente;
    QByteArray m_bloque;
    qsizetype m_pos = 0;
    qsizetype m_numero = 0;
    quint32 m_crc = 0;
    bool m_tras_cr = false; ///< the last line ended at a CR: a LF right after it belongs to that end
    bool m_fin = false;
};

/// Whether a line's bytes are Windows-1252 text: no NUL byte, no byte the
/// code page leaves undefined, and no multi-byte UTF-8 sequence, which is
/// how a file saved in another encoding shows (an accented letter of UTF-8
/// takes two bytes and shifts every fixed position after it).
bool esWindows1252(const QByteArray& linea);

} // namespace LineasFichero
