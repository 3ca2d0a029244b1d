#include "LectorLineasEnvio.h"

#include "CodePage.h"

#include <array>

namespace {

// Windows-1252 to text through a table: every character of the page is one
// UTF-16 unit, and a file holds many long lines of images.
QString texto(const char* bytes, qsizetype n)
{
    static const std::array<char16_t, 256> tabla = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = CodePage::deWindows1252(QByteArray(1, char(b))).at(0).unicode();
        return t;
    }();
    QString s(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < n; ++i)
        d[i] = tabla[static_cast<unsigned char>(bytes[i])];
    return s;
}

} // namespace

bool LectorLineasEnvio::llenar()
{
    if (m_fin)
        return false;
    m_bufer.remove(0, m_pos);
    m_pos = 0;
    const QByteArray mas = m_origen.read(1 << 16);
    if (mas.isEmpty()) {
        m_fin = true;
        return false;
    }
    m_bufer.append(mas);
    return true;
}

QString LectorLineasEnvio::decodificar(const QByteArray& bytes) { return texto(bytes.constData(), bytes.size()); }

bool LectorLineasEnvio::leer(QString& linea)
{
    QByteArray bytes;
    if (!leerBytes(bytes))
        return false;
    linea = decodificar(bytes);
    return true;
}

bool LectorLineasEnvio::leerBytes(QByteArray& linea)
{
    if (m_excedida)
        return false;
    qsizetype desde = m_pos;
    for (;;) {
        const qsizetype cr = m_bufer.indexOf('\r', desde);
        if ((cr >= 0 ? cr : m_bufer.size()) - m_pos > m_largoMaximo) {
            m_excedida = true;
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
            linea = m_bufer.mid(m_pos, cr - m_pos);
            m_pos = cr + 1;
            if (m_pos < m_bufer.size() && m_bufer.at(m_pos) == '\n')
                ++m_pos;
            return true;
        }
        const qsizetype ya = m_bufer.size() - m_pos;
        if (!llenar()) {
            if (m_pos >= m_bufer.size())
                return false;
            linea = m_bufer.mid(m_pos);
            m_pos = m_bufer.size();
            return true;
        }
        desde = m_pos + ya;
    }
}
