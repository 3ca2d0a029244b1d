/*
 * Stateless helpers that turn option indexes into codes, check a selection and compose a failure
 * message.
 */
#include "OpcionesInforme.h"

#include "Failure.h"
#include "TablaTextos.h"

namespace OpcionesInforme {

QString tipo(int opcion)
{
    static const char* const codigos[] = {"ZVT", "ZVN", "OET", "OEN"};
    // The bounds are tested before indexing, so -1 or 4 gives an empty string; a fifth code needs
    // this 4 raised too.
    return opcion >= 0 && opcion < 4 ? QString::fromLatin1(codigos[opcion]) : QString();
}

int rechazoTalones(int filas, int seleccionadas, bool activos, bool erroneos, bool desactivados)
{
    // The first failing test wins: filas 0 with no state ticked gives 10653, not 10798.
    if (filas <= 0 || seleccionadas <= 0)
        return 10653;
    if (!activos && !erroneos && !desactivados)
        return 10798;
    return 0;
}

QString errorImpresion(const Failure& f, bool conFuente)
{
    QString t = LoadResString(10728) + QStringLiteral("\nNº: ") + QString::number(f.number()) + QStringLiteral(". ")
                + f.description();
    if (conFuente)
        t += QStringLiteral(". ") + f.source();
    return t;
}

} // namespace OpcionesInforme
