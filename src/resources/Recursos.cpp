#include "Recursos.h"

// Q_INIT_RESOURCE has to be called from the global namespace.
static void iniciarRecursos()
{
    Q_INIT_RESOURCE(Recursos);
    Q_INIT_RESOURCE(Fuentes);
}

namespace Recursos {

void iniciar()
{
    static const bool hecho = [] {
        iniciarRecursos();
        return true;
    }();
    (void)hecho;
}

QString rutaFuenteImpresion()
{
    return QStringLiteral(":/fuentes/DejaVuSans.ttf");
}

} // namespace Recursos
