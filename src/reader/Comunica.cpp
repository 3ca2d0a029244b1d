#include "Comunica.h"

#include "ManejoFallos.h"
#include "Ocupacion.h"
#include "Reloj.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include <utility>

Comunica::Comunica(QObject* parent)
    : QObject(parent)
{
    // A closed box, window or transaction may let a waiting event go.
    connect(&Ocupacion::instancia(), &Ocupacion::cambio, this, &Comunica::programar);
    connect(&Ocupacion::instancia(), &Ocupacion::cuadroCerrado, this, [this] {
        m_trasCuadro = true;
        m_cierreCuadro = Reloj::msTranscurridos();
    });
    m_momento.setSingleShot(true);
    connect(&m_momento, &QTimer::timeout, this, &Comunica::programar);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

Comunica::~Comunica() = default;

void Comunica::entregarDatos(const Coleccion& dato)
{
    Evento e;
    e.tipo = Evento::Tipo::Datos;
    e.dato = dato;
    entregar(e);
}

void Comunica::entregarError(qint32 error, const QString& descripcion)
{
    Evento e;
    e.tipo = Evento::Tipo::Error;
    e.error = error;
    e.descripcion = descripcion;
    entregar(e);
}

void Comunica::entregarActiva(bool onOff)
{
    Evento e;
    e.tipo = Evento::Tipo::Activa;
    e.onOff = onOff;
    entregar(e);
}

void Comunica::entregar(const Evento& evento)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, evento] { entregar(evento); }, Qt::QueuedConnection);
        return;
    }
    m_pendientes.enqueue(evento);
    programar();
}

void Comunica::emitir(const Evento& evento)
{
    switch (evento.tipo) {
    case Evento::Tipo::Datos:
        emit LectoraDatos(evento.dato);
        break;
    case Evento::Tipo::Error:
        emit LectoraError(evento.error, evento.descripcion);
        break;
    case Evento::Tipo::Activa:
        emit LectoraActiva(evento.onOff);
        break;
    }
}

bool Comunica::puedeEntregar() const
{
    return !m_liberando && !m_entregando && ventanaLibre() && !momentoDelUsuario();
}

bool Comunica::momentoDelUsuario() const
{
    // A change of availability shows no box: it only changes the display.
    if (!m_trasCuadro || (!m_pendientes.isEmpty() && m_pendientes.head().tipo == Evento::Tipo::Activa))
        return false;
    // A click he began is his to end.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return true;
    // Measured on the steady clock: a time of day set meanwhile neither
    // ends nor stretches it.
    return Reloj::msTranscurridos() - m_cierreCuadro < kMomentoMs;
}

void Comunica::esperarMomento()
{
    if (!m_trasCuadro || m_momento.isActive())
        return;
    // Past the moment only a held button keeps it, and its release, like any
    // click of his, gives the event its turn again.
    const qint64 resta = kMomentoMs - (Reloj::msTranscurridos() - m_cierreCuadro);
    if (resta > 0)
        m_momento.start(int(resta));
}

bool Comunica::eventFilter(QObject* objeto, QEvent* evento)
{
    // The press that closes a box comes before its close; only what he
    // gives after it ends his moment. A click ends at its release.
    if (m_trasCuadro && evento->spontaneous()) {
        switch (evento->type()) {
        case QEvent::KeyPress:
            // A modifier alone is no key of his yet: the key it goes with
            // (a button's letter after Alt) is.
            switch (static_cast<const QKeyEvent*>(evento)->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
                return QObject::eventFilter(objeto, evento);
            default:
                break;
            }
            [[fallthrough]];
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            m_trasCuadro = false;
            m_momento.stop();
            programar();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(objeto, evento);
}

bool Comunica::ventanaLibre() const
{
    if (Ocupacion::transacciones() > 0)
        return false;
    if (m_espera && !m_pendientes.isEmpty() && m_pendientes.head().tipo == Evento::Tipo::Datos
        && m_espera(m_pendientes.head().dato))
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

bool Comunica::entregarSiguiente()
{
    // A handler may close the window that owns this object.
    QPointer<Comunica> vivo(this);
    const Evento evento = m_pendientes.dequeue();
    m_segundoTurno = false;
    m_entregando = true;
    ManejoFallos::ejecutar([&] { emitir(evento); });
    if (!vivo)
        return false;
    m_entregando = false;
    return true;
}

void Comunica::entregarTodo()
{
    // A handler run by a posted call may close the window that owns this object.
    QPointer<Comunica> vivo(this);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!vivo)
        return;
    // What waits now, and no more: a reader feeding under the handlers'
    // boxes never keeps the caller from going on.
    for (qsizetype n = m_pendientes.size(); n > 0 && !m_pendientes.isEmpty() && puedeEntregar(); --n)
        if (!entregarSiguiente())
            return;
}

void Comunica::liberar(QPointer<Comunica>& lectora, const Rechazo& rechazar, const Rechazo& tomar)
{
    QPointer<Comunica> vivo = std::exchange(lectora, nullptr);
    if (!vivo)
        return;
    const bool tomarlas = tomar && !vivo->m_entregando && vivo->ventanaLibre();
    vivo->m_liberando = true;
    // Reads raised from another thread join the queue first. The component
    // goes before the first read is handed over: a reader that feeds on its
    // own reads nothing more while the window's boxes are up.
    QCoreApplication::sendPostedEvents(vivo, QEvent::MetaCall);
    if (!vivo)
        return;
    const QQueue<Evento> pendientes = std::exchange(vivo->m_pendientes, {});
    delete vivo.data();
    for (const Evento& evento : pendientes)
        if (evento.tipo == Evento::Tipo::Datos)
            ManejoFallos::ejecutar([&] { (tomarlas ? tomar : rechazar)(evento.dato); });
}

void Comunica::programar()
{
    if (m_programada || m_liberando || m_pendientes.isEmpty())
        return;
    m_programada = true;
    QMetaObject::invokeMethod(this, &Comunica::repartir, Qt::QueuedConnection);
}

void Comunica::repartir()
{
    m_programada = false;
    if (m_pendientes.isEmpty() || !puedeEntregar()) {
        // The end of what holds it calls programar again: the user's next
        // event or the end of his moment among them.
        m_segundoTurno = false;
        if (!m_pendientes.isEmpty() && momentoDelUsuario())
            esperarMomento();
        return;
    }
    // Keys and clicks the user gave before the event's turn came are the
    // event loop's to handle first, where he gave them: the event takes a
    // second turn, queued behind them.
    if (!std::exchange(m_segundoTurno, true)) {
        programar();
        return;
    }
    if (entregarSiguiente())
        programar();
}
