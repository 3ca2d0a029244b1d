/*
 * Counts refused logons in a row and turns the count into a wait that doubles and then levels off.
 */
#include "EsperaLogon.h"

#include "TablaTextos.h"

#include <algorithm>

int EsperaLogon::fallo()
{
    if (m_fallos < 1000)
        ++m_fallos;
    return espera(m_fallos);
}

int EsperaLogon::espera(int fallos)
{
    if (fallos < kFallosLibres)
        return 0;
    // Limiting the shift keeps it defined for any count. Refusal 3 gives 2000 ms, 4 gives 4000,
    // and 8 would give 64000, so it is held at 60000.
    const int doblados = std::min(fallos - kFallosLibres, 16);
    return int(std::min<long long>(static_cast<long long>(kPrimeraEsperaMs) << doblados, kEsperaMaximaMs));
}

QString EsperaLogon::aviso(int msRestantes)
{
    const int segundos = std::max((msRestantes + 500) / 1000, 1);
    return segundos == 1 ? LoadResString(11405) : LoadResString(11395).arg(segundos);
}
