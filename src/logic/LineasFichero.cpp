#include "LineasFichero.h"

#include "Crc32.h"
#include "Failure.h"

#include <QDir>
#include <QFileInfo>

namespace LineasFichero {
namespace {

constexpr qsizetype kBloque = 64 * 1024;

} // namespace

Lector::Lector(const QString& ruta, const char* fuente) : m_fichero(ruta), m_fuente(QString::fromUtf8(fuente))
{
    // Only a regular file has an end to read to: a pipe or a device would
    // keep the window waiting.
    const QFileInfo info(ruta);
    if (ruta.isEmpty() || !info.exists())
        throw Failure(ErrNum::FileNotFound, m_fuente, QStringLiteral("No se encontró el archivo '%1'").arg(ruta));
    if (!info.isFile())
        throw Failure(ErrNum::PathNotFound, m_fuente, QStringLiteral("'%1' no es un archivo normal").arg(ruta));
    if (!m_fichero.open(QIODevice::ReadOnly))
        throw Failure(m_fichero.error() == QFileDevice::PermissionsError ? ErrNum::PermissionDenied : ErrNum::FileIo,
                      m_fuente, QStringLiteral("No se pudo abrir el archivo '%1'").arg(ruta));
    m_origen = &m_fichero;
}

Lector::Lector(QIODevice& origen, const char* fuente) : m_origen(&origen), m_fuente(QString::fromUtf8(fuente)) {}

QString Lector::ruta() const
{
    return QDir::toNativeSeparators(m_fichero.fileName());
}

bool Lector::llenar()
{
    if (m_fin)
        return false;
    m_bloque.resize(kBloque);
    const qint64 n = m_origen->read(m_bloque.data(), kBloque);
    if (n < 0)
        throw Failure(ErrNum::FileIo, m_fuente, QStringLiteral("No se pudo leer el archivo '%1'").arg(ruta()));
    m_bloque.resize(n);
    m_pos = 0;
    m_crc = modCRC::curCRC32Continuar(m_crc, m_bloque.constData(), n);
    m_fin = n == 0;
    return !m_fin;
}

bool Lector::siguiente(QByteArray& linea)
{
    linea.clear();
    bool algo = false; // a line has begun: some byte of it, or its end
    for (;;) {
        if (m_pos >= m_bloque.size() && !llenar()) {
            if (!algo)
                return false;
            break;
        }
        if (m_tras_cr) {
            m_tras_cr = false;
            if (m_bloque.at(m_pos) == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char* inicio = m_bloque.constData() + m_pos;
        const qsizetype resto = m_bloque.size() - m_pos;
        qsizetype largo = 0;
        while (largo < resto && inicio[largo] != '\r' && inicio[largo] != '\n')
            ++largo;
        if (linea.size() + largo > kLargoMaximo)
            throw Failure(kFormatoNoValido, m_fuente,
                          QStringLiteral("La línea %1 del archivo '%2' tiene más de %3 caracteres: el archivo no tiene "
                                         "el formato esperado o le faltan los fines de línea.")
                              .arg(m_numero + 1)
                              .arg(ruta())
                              .arg(kLargoMaximo));
        linea.append(inicio, largo);
        m_pos += largo;
        algo = true;
        if (largo < resto) {
            m_tras_cr = inicio[largo] == '\r';
            ++m_pos;
            break;
        }
    }
    ++m_numero;
    return true;
}

bool esWindows1252(const QByteArray& linea)
{
    const auto* b = reinterpret_cast<const unsigned char*>(linea.constData());
    const qsizetype n = linea.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = b[i];
        if (c == 0 || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            return false;
        // A lead byte of UTF-8 followed by as many continuation bytes as it
        // announces, the shortest form of a code point.
        qsizetype cola = 0;
        if (c >= 0xC2 && c <= 0xDF)
            cola = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            cola = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            cola = 3;
        if (cola == 0 || i + cola >= n)
            continue;
        bool utf8 = true;
        for (qsizetype k = 1; k <= cola && utf8; ++k)
            utf8 = (b[i + k] & 0xC0) == 0x80;
        if (utf8 && c == 0xE0)
            utf8 = b[i + 1] >= 0xA0;
        else if (utf8 && c == 0xED)
            utf8 = b[i + 1] <= 0x9F;
        else if (utf8 && c == 0xF0)
            utf8 = b[i + 1] >= 0x90;
        else if (utf8 && c == 0xF4)
            utf8 = b[i + 1] <= 0x8F;
        if (utf8)
            return false;
    }
    return true;
}

} // namespace LineasFichero
