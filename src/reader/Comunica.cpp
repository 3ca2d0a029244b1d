#include "Comunica.h"

#include "ManejoFallos.h"
#include "Ocupacion.h"
#include "Pulsaciones.h"
#include "Reloj.h"
#include "Teclas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The user's moment after a box: his, not one reader's, so that a reader
// made just after a box closed (a window opened as another closed on his
// answer) holds its reads for it too. It ends at his next key, click or
// wheel; the readers look at it and hear when it ends.
class MomentoUsuario : public QObject {
public:
    static MomentoUsuario& instancia()
    {
        static MomentoUsuario* m = new MomentoUsuario;
        m->vigilar();
        return *m;
    }

    bool abierto() const { return m_abierto; }
    qint64 inicio() const { return m_inicio; }
    /// Open and not passed yet; a click he began is his to end.
    bool enCurso() const
    {
        if (!m_abierto)
            return false;
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return true;
        // Measured on the steady clock: a time of day set meanwhile neither
        // ends nor stretches it.
        return Reloj::msTranscurridos() - m_inicio < Comunica::kMomentoMs;
    }
    void esperar(QObject* contexto, std::function<void()> fn)
    {
        m_esperas.append({QPointer<QObject>(contexto), std::move(fn)});
        revisar();
    }
    /// Lets what waited for the moment go once nothing holds it: queued, so
    /// that the input that ended the moment is handled first, and looked at
    /// again as it runs (a box may have come up meanwhile).
    void revisar()
    {
        if (m_esperas.isEmpty() || retenido())
            return;
        for (auto& espera : std::exchange(m_esperas, {})) {
            ++m_enCamino;
            QMetaObject::invokeMethod(
                this,
                [this, espera = std::move(espera), generacion = m_generacion]() mutable {
                    if (generacion != m_generacion)
                        return;
                    --m_enCamino;
                    if (!espera.first)
                        return;
                    if (retenido()) {
                        m_esperas.append(std::move(espera));
                        revisar();
                        return;
                    }
                    espera.second();
                },
                Qt::QueuedConnection);
        }
    }
    /// A box closed, or a read that waited was delivered with more behind it.
    void abrir() { abrir(Reloj::msTranscurridos()); }
    void abrir(qint64 desde)
    {
        m_abierto = true;
        m_inicio = desde;
    }
    /// A box closed on his key or click and what his answer does still
    /// runs: the event loop has not turned since.
    bool enRespuesta() const { return m_enRespuesta; }
    void reiniciar()
    {
        m_abierto = false;
        m_enRespuesta = false;
        m_respondida = false;
        m_inicio = 0;
        m_esperas.clear();
        m_enCamino = 0;
        ++m_generacion;
        m_reloj.stop();
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The press that closes a box comes before its close; only what he
        // gives after it ends his moment. A click ends at its release.
        if (!Teclas::delSistema(evento))
            return QObject::eventFilter(objeto, evento);
        const QEvent::Type tipo = evento->type();
        // What he gives while a box is up answers it.
        if ((tipo == QEvent::KeyPress || tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease)
            && Ocupacion::dialogos() > 0 && !Ocupacion::ventanaSuperior()) {
            m_respondida = true;
            m_respuestaEn = Teclas::pulsadaEn(evento);
        }
        switch (tipo) {
        case QEvent::KeyPress:
            if (m_abierto && deEl(static_cast<const QKeyEvent*>(evento)))
                terminar();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            if (m_abierto)
                terminar();
            break;
        default:
            break;
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    MomentoUsuario()
    {
        // A box closed while no reader served a window holds no read back.
        connect(&Ocupacion::instancia(), &Ocupacion::cuadroCerrado, this, [this] {
            // His moment starts as he answered: the copy of the key that
            // answered may come a while after it went down.
            if (!lectoras().isEmpty() || !m_esperas.isEmpty() || m_enCamino > 0)
                abrir(m_respondida ? m_respuestaEn : Reloj::msTranscurridos());
            if (std::exchange(m_respondida, false) && !std::exchange(m_enRespuesta, true))
                QMetaObject::invokeMethod(this, [this] { m_enRespuesta = false; }, Qt::QueuedConnection);
        });
        connect(&Ocupacion::instancia(), &Ocupacion::cambio, this, &MomentoUsuario::revisar);
        connect(&Ocupacion::instancia(), &Ocupacion::reiniciada, this, &MomentoUsuario::reiniciar);
        m_reloj.setSingleShot(true);
        connect(&m_reloj, &QTimer::timeout, this, &MomentoUsuario::revisar);
    }

    // Every application the process runs (a test may make another) shows
    // its input here.
    void vigilar()
    {
        Pulsaciones::seguir();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || app == m_app)
            return;
        m_app = app;
        app->installEventFilter(this);
    }

    // A modifier alone is no key of his yet (the key it goes with, a
    // button's letter after Alt, is), nor is a held key's repeat.
    static bool deEl(const QKeyEvent* tecla)
    {
        return !Teclas::modificador(tecla->key()) && !Pulsaciones::repeticion(tecla);
    }

    void terminar()
    {
        m_abierto = false;
        m_reloj.stop();
        for (Comunica* lectora : std::as_const(lectoras()))
            lectora->reintentar();
        revisar();
    }

public:
    static QList<Comunica*>& lectoras()
    {
        static QList<Comunica*> l;
        return l;
    }

private:
    // Held by a box up, a write transaction, a key of his on its way or the
    // moment; the end of each looks again (Ocupacion::cambio, his input, the
    // timer).
    bool retenido()
    {
        if (Ocupacion::transacciones() > 0 || (Ocupacion::dialogos() > 0 && !Ocupacion::ventanaSuperior())
            || Ocupacion::teclasEnCamino())
            return true;
        if (!enCurso())
            return false;
        const qint64 resta = Comunica::kMomentoMs - (Reloj::msTranscurridos() - m_inicio);
        if (resta > 0 && !m_reloj.isActive())
            m_reloj.start(int(resta));
        return true;
    }

    bool m_abierto = false;
    bool m_enRespuesta = false;
    /// The box up has had a key or click of his, and when it went down
    /// (Reloj).
    bool m_respondida = false;
    qint64 m_respuestaEn = 0;
    qint64 m_inicio = 0; // Reloj::msTranscurridos()
    QPointer<QCoreApplication> m_app;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_esperas;
    /// Let go and not run yet.
    int m_enCamino = 0;
    int m_generacion = 0;
    QTimer m_reloj;
};

} // namespace

Comunica::Comunica(QObject* parent)
    : QObject(parent)
{
    // A closed box, window or transaction may let a waiting event go.
    connect(&Ocupacion::instancia(), &Ocupacion::cambio, this, &Comunica::programar);
    MomentoUsuario::instancia();
    MomentoUsuario::lectoras().append(this);
    m_momento.setSingleShot(true);
    connect(&m_momento, &QTimer::timeout, this, &Comunica::programar);
}

Comunica::~Comunica() { MomentoUsuario::lectoras().removeOne(this); }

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
    return !m_liberando && !m_entregando && ventanaLibre() && !teclaEnCamino() && !momentoDelUsuario();
}

bool Comunica::teclaEnCamino() const
{
    // A change of availability shows no box: it only changes the display.
    if (!m_pendientes.isEmpty() && m_pendientes.head().tipo == Evento::Tipo::Activa)
        return false;
    return Ocupacion::teclasEnCamino();
}

bool Comunica::momentoDelUsuario() const
{
    // A change of availability shows no box: it only changes the display.
    if (!m_pendientes.isEmpty() && m_pendientes.head().tipo == Evento::Tipo::Activa)
        return false;
    return MomentoUsuario::instancia().enCurso();
}

void Comunica::reintentar()
{
    programar();
    revisarMomento();
}

bool Comunica::enSuRespuesta() { return MomentoUsuario::instancia().enRespuesta(); }

void Comunica::trasMomento(QObject* contexto, std::function<void()> fn)
{
    MomentoUsuario::instancia().esperar(contexto, std::move(fn));
}

void Comunica::revisarMomento() { MomentoUsuario::instancia().revisar(); }

void Comunica::esperarMomento()
{
    const MomentoUsuario& momento = MomentoUsuario::instancia();
    if (!momento.abierto() || m_momento.isActive())
        return;
    // Past the moment only a held button keeps it, and its release, like any
    // click of his, gives the event its turn again.
    const qint64 resta = kMomentoMs - (Reloj::msTranscurridos() - momento.inicio());
    if (resta > 0)
        m_momento.start(int(resta));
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
    // In a window that holds reads back (one read fills it, the next
    // replaces it) reads that waited come one at a time: the next after the
    // user's moment, so that he can store each. A window that stores each
    // read as it comes takes them back to back.
    const bool otraDetras = m_espera && m_esperaron && evento.tipo == Evento::Tipo::Datos && lecturasEnCola() > 0;
    m_segundoTurno = false;
    m_entregando = true;
    ManejoFallos::ejecutar([&] { emitir(evento); });
    if (!vivo)
        return false;
    m_entregando = false;
    if (otraDetras)
        MomentoUsuario::instancia().abrir();
    avisarEspera();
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

void Comunica::liberar(QPointer<Comunica>& lectora, const Rechazo& rechazar, const Rechazo& tomar,
                       const Aviso& avisar)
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
    for (const Evento& evento : pendientes) {
        if (evento.tipo == Evento::Tipo::Datos)
            ManejoFallos::ejecutar([&] { (tomarlas ? tomar : rechazar)(evento.dato); });
        else if (evento.tipo == Evento::Tipo::Error && avisar)
            ManejoFallos::ejecutar([&] { avisar(evento.error, evento.descripcion); });
    }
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
        // Held back by the window, a box (one a handler raised too) or the
        // user's moment, not merely behind a handler that runs.
        if ((!m_entregando || Ocupacion::dialogos() > 0) && !m_liberando && lecturasEnCola() > 0) {
            m_retenidas = true;
            // One held only for a key of his on its way comes as it would
            // have come had the key reached the window first: it waited for
            // nothing he could see.
            if (!soloPorTecla())
                m_esperaron = true;
        }
        avisarEspera();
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

int Comunica::lecturasEnCola() const
{
    return int(std::count_if(m_pendientes.cbegin(), m_pendientes.cend(),
                             [](const Evento& e) { return e.tipo == Evento::Tipo::Datos; }));
}

bool Comunica::soloPorTecla() const
{
    return !m_entregando && !m_liberando && ventanaLibre() && !momentoDelUsuario() && teclaEnCamino();
}

int Comunica::lecturasEnEspera() const { return m_retenidas ? lecturasEnCola() : 0; }

void Comunica::avisarEspera()
{
    if (lecturasEnCola() == 0) {
        m_retenidas = false;
        m_esperaron = false;
    }
    const int n = lecturasEnEspera();
    if (n != m_avisadas) {
        m_avisadas = n;
        emit LecturasEnEspera(n);
    }
}
