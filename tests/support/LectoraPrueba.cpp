/*
 * Raises a reader's events on demand for a test, at once or through a one-shot event filter tied
 * to another object's next event. Both ways go through the same delivery call, so timed reads
 * queue like the others.
 */
#include "LectoraPrueba.h"

#include <QEvent>

namespace {

// Raises its read once, as the watched object receives the chosen event.
class Momento : public QObject {
public:
    Momento(LectoraPrueba* lectora, QObject* objeto, QEvent::Type tipo, const Coleccion& dato)
        : QObject(lectora), m_lectora(lectora), m_tipo(tipo), m_dato(dato)
    {
        objeto->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == m_tipo) {
            // Unhooked before the read is raised, so a second matching event raises nothing more.
            objeto->removeEventFilter(this);
            m_lectora->documento(m_dato);
            deleteLater();
        }
        return false;
    }

private:
    LectoraPrueba* m_lectora;
    QEvent::Type m_tipo;
    Coleccion m_dato;
};

} // namespace

LectoraPrueba::LectoraPrueba(QObject* parent) : Comunica(parent)
{
    // Connected before any window's handler, so it runs first.
    connect(this, &Comunica::LectoraDatos, this, [this](const Coleccion& dato) {
        if (antesDeEntregar)
            antesDeEntregar(dato);
    });
}

void LectoraPrueba::documentoAl(QObject* objeto, QEvent::Type tipo, const Coleccion& dato)
{
    // The reader is its parent, so a moment that never comes is freed with it.
    new Momento(this, objeto, tipo, dato);
}

void LectoraPrueba::cambiarActiva(bool onOff)
{
    // Set before the event goes out, so a handler asking blnLectoraActiva gets the new state.
    activa = onOff;
    entregarActiva(onOff);
}
