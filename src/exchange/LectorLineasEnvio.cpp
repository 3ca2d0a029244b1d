#include "LectorLineasEnvio.h"

#include "CodePage.h"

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

bool LectorLineasEnvio::leer(QString& linea)
{
    qsizetype desde = m_pos;
    for (;;) {
        const qsizetype cr = m_bufer.indexOf('\r', desde);
        if (cr >= 0) {
            // A CR at the end of what was read may still be followed by LF.
            if (cr + 1 == m_bufer.size() && !m_fin) {
                const qsizetype ya = cr - m_pos;
                llenar();
                desde = m_pos + ya;
                continue;
            }
            linea = CodePage::deWindows1252(m_bufer.mid(m_pos, cr - m_pos));
            m_pos = cr + 1;
            if (m_pos < m_bufer.size() && m_bufer.at(m_pos) == '\n')
                ++m_pos;
            return true;
        }
        const qsizetype ya = m_bufer.size() - m_pos;
        if (!llenar()) {
            if (m_pos >= m_bufer.size())
                return false;
            linea = CodePage::deWindows1252(m_bufer.mid(m_pos));
            m_pos = m_bufer.size();
            return true;
        }
        desde = m_pos + ya;
    }
}
