#include "LectorLineasEnvio.h"

#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Windows-1252 is Latin-1 but for 0x80-0x9F.
const std::array<char16_t, 0x20>& propios()
{
    static const std::array<char16_t, 0x20> tabla = [] {
        std::array<char16_t, 0x20> t{};
        for (int b = 0; b < 0x20; ++b)
            t[size_t(b)] = CodePage::deWindows1252(QByteArray(1, char(0x80 + b))).at(0).unicode();
        return t;
    }();
    return tabla;
}

bool esPropio(char b)
{
    return static_cast<unsigned char>(b) - 0x80u < 0x20u;
}

char16_t caracter(char b)
{
    return esPropio(b) ? propios()[static_cast<unsigned char>(b) - 0x80u] : char16_t(static_cast<unsigned char>(b));
}

// The library's wide copy of the bytes, then the few the page reads
// otherwise put right. An empty line is an empty text, never a null one.
QString texto(const char* bytes, qsizetype n)
{
    QString s = QString::fromLatin1(n > 0 ? bytes : "", n);
    if (std::any_of(bytes, bytes + n, esPropio)) {
        char16_t* d = reinterpret_cast<char16_t*>(s.data());
        for (qsizetype i = 0; i < n; ++i)
            d[i] = caracter(bytes[i]);
    }
    return s;
}

// The bytes whose character is a blank, as trimming a text finds it: in
// ASCII, most of a record, the space and the controls from tab to CR.
inline bool esBlanco(char b)
{
    const auto u = static_cast<unsigned char>(b);
    if (u < 0x80)
        return u == ' ' || (u >= '\t' && u <= '\r');
    static const std::array<bool, 0x80> altos = [] {
        std::array<bool, 0x80> t{};
        for (int c = 0; c < 0x80; ++c)
            t[size_t(c)] = QChar(caracter(char(0x80 + c))).isSpace();
        return t;
    }();
    return altos[u - 0x80];
}

} // namespace

bool LectorLineasEnvio::llenar()
{
    if (m_fin)
        return false;
    m_bufer.remove(0, m_pos);
    m_base += m_pos;
    m_pos = 0;
    // Read straight after what is left: no copy of the chunk.
    const qsizetype antes = m_bufer.size();
    m_bufer.resize(antes + m_trozo);
    const qint64 leidos = m_origen.read(m_bufer.data() + antes, m_trozo);
    m_bufer.resize(antes + qMax<qint64>(leidos, 0));
    if (leidos <= 0) {
        m_fin = true;
        return false;
    }
    return true;
}

QString LectorLineasEnvio::decodificar(QByteArrayView bytes) { return texto(bytes.data(), bytes.size()); }

QString LectorLineasEnvio::campo(QByteArrayView linea, int desde, int hasta)
{
    if (linea.size() < desde)
        return QString();
    // As far as the line goes, as a text's mid takes it.
    QByteArrayView v = linea.sliced(desde - 1);
    if (const qsizetype largo = hasta - desde + 1; largo >= 0 && largo < v.size())
        v = v.first(largo);
    while (!v.isEmpty() && esBlanco(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && esBlanco(v.back()))
        v.chop(1);
    return texto(v.data(), v.size());
}

bool LectorLineasEnvio::leer(QString& linea)
{
    QByteArray bytes;
    if (!leerBytes(bytes))
        return false;
    linea = decodificar(bytes);
    return true;
}

bool LectorLineasEnvio::saltarA(qint64 posicion)
{
    if (m_excedida)
        return false;
    if (posicion >= m_base && posicion <= m_base + m_bufer.size()) {
        m_pos = qsizetype(posicion - m_base);
        return true;
    }
    if (!m_origen.seek(posicion))
        return false;
    m_bufer.clear();
    m_base = posicion;
    m_pos = 0;
    m_fin = false;
    return true;
}

bool LectorLineasEnvio::leerBytes(QByteArray& linea)
{
    QByteArrayView vista;
    if (!leerVista(vista))
        return false;
    linea = vista.toByteArray();
    return true;
}

bool LectorLineasEnvio::leerVista(QByteArrayView& linea)
{
    if (m_excedida)
        return false;
    qsizetype desde = m_pos;
    for (;;) {
        // Straight to the C library: most lines are short image records.
        const char* const bufer = m_bufer.constData();
        const void* const hallado = std::memchr(bufer + desde, '\r', size_t(m_bufer.size() - desde));
        const qsizetype cr = hallado ? static_cast<const char*>(hallado) - bufer : -1;
        if ((cr >= 0 ? cr : m_bufer.size()) - m_pos > m_largoMaximo) {
            m_excedida = true;
            m_base += m_bufer.size();
            m_bufer.clear();
            m_pos = 0;
            return false;
        }
        if (cr >= 0) {
            // A CR at the end of what was read may still be followed by LF.
            if (cr + 1 == m_bufer.size() && !m_fin) {
                const qsizetype ya = cr - m_pos;
                llenar();
                desde = m_pos + ya;
                continue;
            }
            linea = QByteArrayView(m_bufer.constData() + m_pos, cr - m_pos);
            m_pos = cr + 1;
            if (m_pos < m_bufer.size() && m_bufer.at(m_pos) == '\n')
                ++m_pos;
            return true;
        }
        const qsizetype ya = m_bufer.size() - m_pos;
        if (!llenar()) {
            if (m_pos >= m_bufer.size())
                return false;
            linea = QByteArrayView(m_bufer.constData() + m_pos, m_bufer.size() - m_pos);
            m_pos = m_bufer.size();
            return true;
        }
        desde = m_pos + ya;
    }
}
