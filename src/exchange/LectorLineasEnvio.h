#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <limits>

/// Reads a send file line by line, as the import takes it: a line ends at
/// CR LF or at a CR alone (an LF alone stays inside its line), its end is
/// not part of it, and its bytes are Windows-1252. The last line need not
/// end; a file ending in a line end has no empty line after it.
///
/// A line longer than the bound given is not read: the reading stops there
/// (`excedida`), so that a file without the send file's line ends is never
/// held whole in memory.
class LectorLineasEnvio {
public:
    /// Records are 150 characters: a line of more than this is no record.
    static constexpr qsizetype kLargoMaximo = 1024;

    /// What is read from the source at a time, unless told otherwise.
    static constexpr qsizetype kTrozo = qsizetype(1) << 16;

    /// `trozo`: what is read at a time; a reader that goes through a whole
    /// file (the check) reads in larger pieces, fewer calls to the system.
    explicit LectorLineasEnvio(QIODevice& origen, qsizetype largoMaximo = kLargoMaximo, qsizetype trozo = kTrozo)
        : m_origen(origen), m_largoMaximo(largoMaximo), m_trozo(trozo), m_base(origen.pos())
    {
    }

    /// The next line; false at the end of the file or at a line longer than
    /// the bound.
    bool leer(QString& linea);
    /// The next line as its bytes, not yet decoded.
    bool leerBytes(QByteArray& linea);
    /// The next line's bytes where they were read, without a copy: valid
    /// until the next call.
    bool leerVista(QByteArrayView& linea);
    /// Passes over the lines that follow, each as leerVista would give it,
    /// while `cumple(linea)` holds: stops before the first that does not,
    /// that is longer than the bound, or that is the last one without its
    /// end, leaving it to leerVista, or that begins at `hasta` or after it.
    /// How many lines it passed over.
    template <typename Fn>
    qint64 pasarMientras(Fn&& cumple, qint64 hasta = std::numeric_limits<qint64>::max());
    /// The reading stopped at a line longer than the bound.
    bool excedida() const { return m_excedida; }
    /// Where in the source the next line begins.
    qint64 posicion() const { return m_base + m_pos; }
    /// Goes on reading at `posicion` of the source, a line's beginning.
    bool saltarA(qint64 posicion);
    /// Windows-1252 bytes as text.
    static QString decodificar(QByteArrayView bytes);
    /// The field CamposEnvio::campo takes of the decoded line, decoding
    /// only the field.
    static QString campo(QByteArrayView linea, int desde, int hasta);

private:
    bool llenar();

    QIODevice& m_origen;
    qsizetype m_largoMaximo;
    qsizetype m_trozo;
    QByteArray m_bufer;
    qint64 m_base = 0; // where in the source the buffer begins
    qsizetype m_pos = 0;
    bool m_fin = false;
    bool m_excedida = false;
};

template <typename Fn>
qint64 LectorLineasEnvio::pasarMientras(Fn&& cumple, qint64 hasta)
{
    qint64 pasadas = 0;
    while (!m_excedida) {
        const char* const bufer = m_bufer.constData();
        const qsizetype tam = m_bufer.size();
        qsizetype pos = m_pos;
        for (;;) {
            const void* const hallado = std::memchr(bufer + pos, '\r', size_t(tam - pos));
            const qsizetype cr = hallado ? static_cast<const char*>(hallado) - bufer : -1;
            if ((cr >= 0 ? cr : tam) - pos > m_largoMaximo) {
                m_pos = pos;
                return pasadas;
            }
            // Without its CR, or its CR last in what was read: more is read.
            if (cr < 0 || (cr + 1 == tam && !m_fin))
                break;
            if (m_base + pos >= hasta || !cumple(QByteArrayView(bufer + pos, cr - pos))) {
                m_pos = pos;
                return pasadas;
            }
            pos = cr + 1;
            if (pos < tam && bufer[pos] == '\n')
                ++pos;
            ++pasadas;
        }
        m_pos = pos;
        if (m_fin || !llenar())
            return pasadas;
    }
    return pasadas;
}
