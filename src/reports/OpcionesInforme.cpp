#include "OpcionesInforme.h"

namespace OpcionesInforme {

QString tipo(int opcion)
{
    static const char* const codigos[] = {"ZVT", "ZVN", "OET", "OEN"};
    return opcion >= 0 && opcion < 4 ? QString::fromLatin1(codigos[opcion]) : QString();
}

int rechazoTalones(int filas, int seleccionadas, bool activos, bool erroneos, bool desactivados)
{
    if (filas <= 0 || seleccionadas <= 0)
        return 10653;
    if (!activos && !erroneos && !desactivados)
        return 10798;
    return 0;
}

} // namespace OpcionesInforme
