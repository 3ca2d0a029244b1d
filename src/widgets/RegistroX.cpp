#include "RegistroX.h"

namespace OrigenTeclas {

void RegistroX::deX(const TeclaX& x)
{
    if (x.pulsada)
        m_abajo.insert(x.codigo);
    else
        m_abajo.remove(x.codigo);
    // Keys Qt never delivers (to a window a box blocks) are not kept for
    // ever.
    if (m_sinVer.size() >= kMaximoGuardadas)
        m_sinVer.removeFirst();
    m_sinVer.append(x);
}

void RegistroX::alcanza(const QEvent* e)
{
    for (Original& o : m_originales)
        if (o.evento == e)
            o.alcanzo = true;
}

std::optional<RegistroX::Original> RegistroX::sale()
{
    if (m_originales.isEmpty())
        return std::nullopt;
    const Original o = m_originales.takeLast();
    m_capaActiva = !o.alcanzo;
    return o;
}

} // namespace OrigenTeclas
