#include "Comunica.h"

#include "ManejoFallos.h"
#include "Ocupacion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

Comunica::Comunica(QObject* parent)
    : QObject(parent)
{
    // A closed box, window or transaction may let a waiting event go.
    connect(&Ocupacion::instancia(), &Ocupacion::cambio, this, &Comunica::programar);
}

Comunica::~Comunica() = default;

void Comunica::entregarDatos(const Coleccion& dato)
{
    entregar([this, dato] { emit LectoraDatos(dato); });
}

void Comunica::entregarError(qint32 error, const QString& descripcion)
{
    entregar([this, error, descripcion] { emit LectoraError(error, descripcion); });
}

void Comunica::entregarActiva(bool onOff)
{
    entregar([this, onOff] { emit LectoraActiva(onOff); });
}

void Comunica::entregar(std::function<void()> evento)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, evento = std::move(evento)]() mutable { entregar(std::move(evento)); },
            Qt::QueuedConnection);
        return;
    }
    m_pendientes.enqueue(std::move(evento));
    programar();
}

bool Comunica::puedeEntregar() const
{
    if (m_entregando || Ocupacion::transacciones() > 0)
        return false;
    if (Ocupacion::dialogos() == 0)
        return true;
    // A window opened modally takes the events of its own reader; a box or
    // another window above it holds them.
    const QObject* superior = Ocupacion::ventanaSuperior();
    if (!superior)
        return false;
    for (const QObject* o = parent(); o; o = o->parent())
        if (o == superior)
            return true;
    return false;
}

void Comunica::entregarTodo()
{
    // A handler run by a posted call may close the window that owns this object.
    QPointer<Comunica> vivo(this);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!vivo)
        return;
    while (!m_pendientes.isEmpty() && puedeEntregar()) {
        const std::function<void()> evento = m_pendientes.dequeue();
        m_entregando = true;
        ManejoFallos::ejecutar(evento);
        if (!vivo)
            return;
        m_entregando = false;
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (!vivo)
            return;
    }
}

void Comunica::liberar(QPointer<Comunica>& lectora)
{
    if (lectora)
        lectora->entregarTodo();
    // A handler of what was delivered may have let it go already.
    delete lectora.data();
    lectora = nullptr;
}

void Comunica::programar()
{
    if (m_programada || m_pendientes.isEmpty())
        return;
    m_programada = true;
    QMetaObject::invokeMethod(this, &Comunica::repartir, Qt::QueuedConnection);
}

void Comunica::repartir()
{
    m_programada = false;
    if (m_vaciando || m_pendientes.isEmpty() || !puedeEntregar())
        return; // the end of what holds it calls programar again
    // A handler may close the window that owns this object.
    QPointer<Comunica> vivo(this);
    // What the user typed or clicked before the event's turn came is handled
    // first, where he did it: a box the event shows never takes it.
    m_vaciando = true;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!vivo)
        return;
    m_vaciando = false;
    if (m_pendientes.isEmpty() || !puedeEntregar())
        return;
    const std::function<void()> evento = m_pendientes.dequeue();
    m_entregando = true;
    ManejoFallos::ejecutar(evento);
    if (!vivo)
        return;
    m_entregando = false;
    programar();
}
