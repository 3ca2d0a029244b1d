#include "Comunica.h"

#include <QPointer>
#include <QThread>

Comunica::Comunica(QObject* parent)
    : QObject(parent)
{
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
    if (m_entregando)
        return;
    // A handler may close the window that owns this object.
    QPointer<Comunica> vivo(this);
    m_entregando = true;
    struct Fin {
        QPointer<Comunica>& obj;
        ~Fin()
        {
            if (obj)
                obj->m_entregando = false;
        }
    } fin{vivo};
    while (vivo && !m_pendientes.isEmpty()) {
        const std::function<void()> siguiente = m_pendientes.dequeue();
        siguiente();
    }
}
