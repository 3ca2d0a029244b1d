#include "Ocupacion.h"

Ocupacion& Ocupacion::instancia()
{
    static Ocupacion o;
    return o;
}

int Ocupacion::dialogos() { return instancia().m_dialogos; }
int Ocupacion::transacciones() { return instancia().m_transacciones; }
bool Ocupacion::libre() { return dialogos() == 0 && transacciones() == 0; }

void Ocupacion::entrarDialogo() { ++instancia().m_dialogos; }

void Ocupacion::salirDialogo()
{
    Ocupacion& o = instancia();
    if (o.m_dialogos > 0)
        --o.m_dialogos;
    o.avisarSiLibre();
}

void Ocupacion::entrarTransaccion() { ++instancia().m_transacciones; }

void Ocupacion::salirTransaccion()
{
    Ocupacion& o = instancia();
    if (o.m_transacciones > 0)
        --o.m_transacciones;
    if (o.m_transacciones == 0) {
        // Each piece of work may open a transaction of its own and queue more.
        while (o.m_transacciones == 0 && !o.m_trasTransaccion.isEmpty()) {
            const std::function<void()> fn = o.m_trasTransaccion.takeFirst();
            fn();
        }
    }
    o.avisarSiLibre();
}

void Ocupacion::trasTransaccion(std::function<void()> fn)
{
    if (transacciones() == 0)
        fn();
    else
        instancia().m_trasTransaccion.append(std::move(fn));
}

void Ocupacion::avisarSiLibre()
{
    if (libre())
        emit liberada();
}

void Ocupacion::reiniciar()
{
    Ocupacion& o = instancia();
    o.m_dialogos = 0;
    o.m_transacciones = 0;
    o.m_trasTransaccion.clear();
}
