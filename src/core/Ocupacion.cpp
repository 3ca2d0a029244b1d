/*
 * Tracks in one shared object what keeps the program busy: a stack of open dialogs, a count of
 * nested transactions and a time until which keys are expected. Each entry needs its matching
 * exit; entering is silent, leaving emits cambio. Work given to trasTransaccion during a
 * transaction waits until the count is back at zero.
 */
#include "Ocupacion.h"

#include "ManejoFallos.h"
#include "Reloj.h"

#include <utility>

Ocupacion& Ocupacion::instancia()
{
    static Ocupacion o;
    return o;
}

Ocupacion::Ocupacion()
{
    m_teclas.setSingleShot(true);
    connect(&m_teclas, &QTimer::timeout, this, &Ocupacion::revisarTeclas);
}

int Ocupacion::dialogos() { return int(instancia().m_dialogos.size()); }
int Ocupacion::transacciones() { return instancia().m_transacciones; }
bool Ocupacion::libre() { return dialogos() == 0 && transacciones() == 0; }

const QObject* Ocupacion::ventanaSuperior()
{
    const Ocupacion& o = instancia();
    // The top entry is null for a dialog entered without a window, so a null result does not prove
    // that none is open.
    return o.m_dialogos.isEmpty() ? nullptr : o.m_dialogos.last();
}

QList<const QObject*> Ocupacion::ventanasAbiertas()
{
    QList<const QObject*> r;
    for (const QObject* v : instancia().m_dialogos)
        if (v)
            r.append(v);
    return r;
}

void Ocupacion::entrarDialogo(const QObject* ventana) { instancia().m_dialogos.append(ventana); }

void Ocupacion::salirDialogo(const QObject* ventana)
{
    Ocupacion& o = instancia();
    // The latest match goes, so the same pointer, null included, may be entered several times.
    const qsizetype i = o.m_dialogos.lastIndexOf(ventana);
    if (i >= 0)
        o.m_dialogos.removeAt(i);
    if (!ventana)
        emit o.cuadroCerrado();
    emit o.cambio();
}

void Ocupacion::entrarTransaccion() { ++instancia().m_transacciones; }

void Ocupacion::salirTransaccion()
{
    Ocupacion& o = instancia();
    if (o.m_transacciones > 0)
        --o.m_transacciones;
    // Each piece of work may open a transaction of its own and queue more.
    while (o.m_transacciones == 0 && !o.m_trasTransaccion.isEmpty()) {
        // Taken off the list before it runs, since it may append work or end a transaction and so
        // re-enter this loop.
        const std::function<void()> fn = o.m_trasTransaccion.takeFirst();
        // A transaction often ends in a destructor: nothing may escape.
        ManejoFallos::ejecutar(fn);
    }
    emit o.cambio();
}

bool Ocupacion::teclasEnCamino()
{
    const qint64 hasta = instancia().m_teclasHasta;
    return hasta != 0 && Reloj::msTranscurridos() < hasta;
}

void Ocupacion::fijarTeclasEnCamino(qint64 hasta)
{
    Ocupacion& o = instancia();
    const bool antes = teclasEnCamino();
    o.m_teclasHasta = hasta;
    o.revisarTeclas();
    // revisarTeclas emits nothing once the bound is 0, so clearing one still running is announced
    // here.
    if (antes && hasta == 0)
        emit o.cambio();
}

// The bound passes on the steady clock; the timer only looks again.
void Ocupacion::revisarTeclas()
{
    if (teclasEnCamino()) {
        // A look before the bound sets the timer for the rest: a bound of 5000 at 4980 leaves 20
        // ms.
        m_teclas.start(int(m_teclasHasta - Reloj::msTranscurridos()));
        return;
    }
    m_teclas.stop();
    // Cleared before the signals, so a slot that looks again finds no bound and they are not
    // repeated.
    if (std::exchange(m_teclasHasta, 0) != 0) {
        emit teclasLlegadas();
        emit cambio();
    }
}

void Ocupacion::revisarTeclasEnCamino() { instancia().revisarTeclas(); }

void Ocupacion::trasTransaccion(std::function<void()> fn)
{
    if (transacciones() == 0)
        fn();
    else
        instancia().m_trasTransaccion.append(std::move(fn));
}

void Ocupacion::reiniciar()
{
    Ocupacion& o = instancia();
    o.m_dialogos.clear();
    o.m_transacciones = 0;
    // Work still waiting is dropped, not run.
    o.m_trasTransaccion.clear();
    o.m_teclasHasta = 0;
    o.m_teclas.stop();
    emit o.reiniciada();
}
