#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

/// Reads a send file line by line, as the import takes it: a line ends at
/// CR LF or at a CR alone (an LF alone stays inside its line), its end is
/// not part of it, and its bytes are Windows-1252. The last line need not
/// end; a file ending in a line end has no empty line after it.
class LectorLineasEnvio {
public:
    explicit LectorLineasEnvio(QIODevice& origen) : m_origen(origen) {}

    /// The next line; false at the end of the file.
    bool leer(QString& linea);
    /// The next line as its bytes, not yet decoded.
    bool leerBytes(QByteArray& linea);
    /// Windows-1252 bytes as text.
    static QString decodificar(const QByteArray& bytes);

private:
    bool llenar();

    QIODevice& m_origen;
    QByteArray m_bufer;
    qsizetype m_pos = 0;
    bool m_fin = false;
};
