#include "Pulsaciones.h"

#include "Teclas.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLibrary>
#include <QPointer>
#include <QQueue>
#include <QStyleHints>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define ZVI_XCB 1
#endif

namespace {

using EventoSistema = QWindowSystemInterfacePrivate::WindowSystemEvent;
using TeclaSistema = QWindowSystemInterfacePrivate::KeyEvent;

/// X's own auto-repeat, where the platform says nothing of it.
constexpr int kRetardoX = 660;
/// What the server's repeat timer may be late or early by.
constexpr int kHolguraMs = 20;

struct Ritmo {
    int retardo = kRetardoX;
    int intervalo = 40;
};

Ritmo leerRitmo()
{
    Ritmo r;
    if (const QStyleHints* pistas = QGuiApplication::styleHints(); pistas && pistas->keyboardAutoRepeatRate() > 0)
        r.intervalo = qMax(1, 1000 / pistas->keyboardAutoRepeatRate());
#if QT_CONFIG(xcb)
    // Under X the keyboard's own, as the desktop or `xset r rate` set it.
    if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (Display* pantalla = x11->display()) {
            using Leer = int (*)(Display*, unsigned int, unsigned int*, unsigned int*);
            constexpr unsigned int kTecladoPrincipal = 0x0100; // XkbUseCoreKbd
            if (const auto leer = reinterpret_cast<Leer>(QLibrary::resolve(QStringLiteral("X11"), 6,
                                                                          "XkbGetAutoRepeatRate"))) {
                unsigned int retardo = 0;
                unsigned int intervalo = 0;
                if (leer(pantalla, kTecladoPrincipal, &retardo, &intervalo) && retardo > 0 && intervalo > 0) {
                    r.retardo = int(retardo);
                    r.intervalo = int(intervalo);
                }
            }
        }
#endif
    return r;
}

/// A key down as the window system reported it.
struct Sostenida {
    quint64 desde = 0;  // its press
    quint64 ultima = 0; // its press or last repeat
    int repeticiones = 0;
    Pulsaciones::Origen origen = Pulsaciones::Origen::Propia; // Propia: pressed in `en`
    QPointer<QObject> en;
    bool conFoco = false;
    QPointer<QWindow> ventana;
};

/// A key event of the window system being delivered now, and what it is.
struct TeclaEnEntrega {
    QEvent::Type tipo = QEvent::None;
    int tecla = 0;
    quint64 instante = 0;
    Pulsaciones::Origen origen = Pulsaciones::Origen::Propia;
    /// Where its key went down, with Origen::En: a copy may come after it has gone.
    QPointer<QObject> en;
    /// The stamp of the press its key is held since (for a release, the
    /// press it lets go); 0 when that press was not seen.
    quint64 desde = 0;

    Pulsaciones::Pulsada pulsada() const
    {
        using Pulsaciones::Origen;
        if (origen == Origen::En && !en)
            return {Origen::Ido, nullptr};
        return {origen, origen == Origen::En ? en.data() : nullptr};
    }
};

/// The key X reports: its code, or Qt's key where the platform gives none.
/// Shift let go before a digit changes the digit's key, not its code.
quint64 claveDe(const TeclaSistema& e)
{
    return e.nativeScanCode != 0 ? e.nativeScanCode : (quint64(1) << 32) | quint32(e.key);
}

Pulsaciones::RetenerActivacion& retenerActivacion()
{
    static Pulsaciones::RetenerActivacion r;
    return r;
}

Pulsaciones::VerTeclaX& verTeclaX()
{
    static Pulsaciones::VerTeclaX v;
    return v;
}

Pulsaciones::TomarTecla& tomarTecla()
{
    static Pulsaciones::TomarTecla t;
    return t;
}

class TeclasDelSistema : public QObject, public QWindowSystemEventHandler, public QAbstractNativeEventFilter {
public:
    explicit TeclasDelSistema(QObject* padre) : QObject(padre)
    {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A key let go while another program has the keyboard is never
        // told to this one.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
            if (estado != Qt::ApplicationActive) {
                m_sostenidas.clear();
                m_soltadas.clear();
            }
        });
        // A box taking the keyboard: a key held then is none of its keys,
        // nor of the window it went down in any more.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* ahora) {
            if (!ahora || ahora->modality() == Qt::NonModal)
                return;
            for (Sostenida& s : m_sostenidas)
                if (s.origen == Pulsaciones::Origen::Propia && s.ventana != ahora)
                    s.origen = Pulsaciones::Origen::AntesDeCaja;
        });
    }
    ~TeclasDelSistema() override
    {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this);
    }

    /// X's own keys, Qt's or not, as the program reads them: the one native
    /// filter of the program's keys. A release to a window destroyed
    /// meanwhile reaches no window of Qt's, and still ends its key.
    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override
    {
#ifdef ZVI_XCB
        if (tipo != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(mensaje);
        const std::uint8_t clase = e->response_type & 0x7f;
        if (clase != XCB_KEY_PRESS && clase != XCB_KEY_RELEASE)
            return false;
        const auto* k = static_cast<const xcb_key_press_event_t*>(mensaje);
        if (verTeclaX())
            verTeclaX()(clase == XCB_KEY_PRESS, k->detail, k->time);
        if (clase != XCB_KEY_RELEASE)
            return false;
        QList<quint64>& sueltas = m_sueltasX[k->detail];
        // Qt hands over nearly all of them: a few are enough.
        if (sueltas.size() >= kSueltasX)
            sueltas.removeFirst();
        sueltas.append(k->time);
#else
        Q_UNUSED(tipo);
        Q_UNUSED(mensaje);
#endif
        return false;
    }

    const Ritmo& ritmo()
    {
        if (!m_ritmoLeido) {
            m_ritmo = leerRitmo();
            m_ritmoLeido = true;
        }
        return m_ritmo;
    }

    /// The one place that says which key event of the window system an event
    /// delivers: the one it is handing over now (spontaneous, of its type,
    /// key and time stamp), or one it handed over a moment ago, delivered
    /// again later with its time stamp (a copy a layer of Qt's hands back
    /// once it has passed the key on). Anything else (a copy a widget sends
    /// on, a key the program made, without the stamp) is none of its.
    const TeclaEnEntrega* delSistema(const QKeyEvent* e) const
    {
        const auto suya = [e](const TeclaEnEntrega& entrega) {
            return e->type() == entrega.tipo && e->key() == entrega.tecla && e->timestamp() == entrega.instante;
        };
        // The accessibility layer takes the original from its window and
        // delivers a copy later: only that copy is the key.
        if (Teclas::tomadaPorLaCapa(e))
            return nullptr;
        if (Teclas::delSistema(e) && !m_entregas.isEmpty() && suya(m_entregas.constLast()))
            return &m_entregas.constLast();
        if (e->timestamp() == 0)
            return nullptr;
        const auto mismas = m_recientes.constFind(quint64(e->timestamp()));
        if (mismas == m_recientes.cend())
            return nullptr;
        for (auto r = mismas->crbegin(); r != mismas->crend(); ++r)
            if (suya(*r))
                return &*r;
        return nullptr;
    }

    bool sigueAbajo(quint64 desde) const
    {
        return std::any_of(m_sostenidas.cbegin(), m_sostenidas.cend(),
                           [desde](const Sostenida& s) { return s.desde == desde; });
    }

    bool sendEvent(EventoSistema* evento) override
    {
        if (evento->type == QWindowSystemInterfacePrivate::ActivatedWindow && retenerActivacion()) {
            const auto* a = static_cast<const QWindowSystemInterfacePrivate::ActivatedWindowEvent*>(evento);
            if (retenerActivacion()(a->activated.data(), a->reason))
                return true;
        }
        if (evento->type != QWindowSystemInterfacePrivate::Key)
            return QWindowSystemEventHandler::sendEvent(evento);
        const auto* e = static_cast<const TeclaSistema*>(evento);
        TeclaEnEntrega entrega;
        entrega.tipo = e->keyType;
        entrega.tecla = e->key;
        entrega.instante = e->timestamp;
        if (e->keyType == QEvent::KeyPress) {
            const Pulsaciones::Pulsada p = pulsada(*e);
            entrega.origen = p.origen;
            entrega.en = p.en;
            entrega.desde = m_sostenidas.value(claveDe(*e)).desde;
        } else if (e->keyType == QEvent::KeyRelease) {
            entrega.desde = soltada(*e);
        }
        recordar(entrega);
        // A box the key opens runs the keys that follow inside its delivery.
        m_entregas.append(entrega);
        const bool hecho = tomada(*e) || QWindowSystemEventHandler::sendEvent(evento);
        m_entregas.removeLast();
        return hecho;
    }

private:
    bool tomada(const TeclaSistema& e) const
    {
        if (!tomarTecla())
            return false;
        QWindow* ventana = e.nullWindow() ? QGuiApplication::focusWindow() : e.window.data();
        QKeyEvent tecla(e.keyType, e.key, e.modifiers, e.nativeScanCode, e.nativeVirtualKey, e.nativeModifiers,
                        e.unicode, e.repeat, e.repeatCount);
        tecla.setTimestamp(e.timestamp);
        return ventana && tomarTecla()(ventana, tecla);
    }

    /// Its copy may come after any number of keys: a key is kept until the
    /// server's clock is well past any answer the layer waits for.
    void recordar(const TeclaEnEntrega& entrega)
    {
        const auto vigente = [ahora = entrega.instante](quint64 instante) {
            return (ahora >= instante ? ahora - instante : instante - ahora) <= kVigenciaMs;
        };
        while (!m_orden.isEmpty() && !vigente(m_orden.head())) {
            const auto mismas = m_recientes.find(m_orden.dequeue());
            if (mismas == m_recientes.end())
                continue;
            mismas->removeFirst();
            if (mismas->isEmpty())
                m_recientes.erase(mismas);
        }
        m_recientes[entrega.instante].append(entrega);
        m_orden.enqueue(entrega.instante);
    }

    /// Ends the key `e` lets go; answers the stamp of its press (0: not seen).
    quint64 soltada(const TeclaSistema& e)
    {
        const quint64 clave = claveDe(e);
        olvidarSueltasX(clave, e.timestamp);
        // Kept for X's repeat pair: its press comes with this stamp.
        const Sostenida s = m_sostenidas.take(clave);
        m_soltadas.insert(clave, {e.timestamp, s});
        return s.desde;
    }

    /// X's releases of the key up to `hasta` are told already.
    void olvidarSueltasX(quint64 clave, quint64 hasta)
    {
        const auto sueltas = m_sueltasX.find(clave);
        if (sueltas == m_sueltasX.end())
            return;
        sueltas->removeIf([hasta](quint64 instante) { return instante <= hasta; });
        if (sueltas->isEmpty())
            m_sueltasX.erase(sueltas);
    }

    /// A release of the key held X reported after its last press and Qt
    /// never handed over ends it there.
    void soltadaSoloEnX(quint64 clave, quint64 hasta)
    {
        const auto abajo = m_sostenidas.constFind(clave);
        const auto sueltas = m_sueltasX.constFind(clave);
        if (abajo == m_sostenidas.cend() || sueltas == m_sueltasX.cend())
            return;
        for (const quint64 instante : *sueltas)
            if (instante > abajo->ultima && instante <= hasta) {
                m_soltadas.insert(clave, {instante, m_sostenidas.take(clave)});
                return;
            }
    }

    Pulsaciones::Pulsada pulsada(const TeclaSistema& e)
    {
        const Ritmo& r = ritmo();
        const quint64 t = e.timestamp;
        const quint64 clave = claveDe(e);
        soltadaSoloEnX(clave, t);
        olvidarSueltasX(clave, t);
        const auto abajo = m_sostenidas.find(clave);
        const auto suelta = m_soltadas.find(clave);
        bool repite = false;
        Sostenida antes;
        if (abajo != m_sostenidas.end()) {
            // Held, and no release since: a repeat comes in the keyboard's
            // rhythm; any other press is a new one whose release was lost.
            const quint64 pausa = t - abajo->ultima;
            const bool primera = abajo->repeticiones == 0;
            const quint64 minimo = primera ? quint64(qMax(0, r.retardo - kHolguraMs)) : 0;
            const quint64 maximo = quint64((primera ? r.retardo : r.intervalo) + r.intervalo + kHolguraMs);
            repite = t >= abajo->ultima && pausa >= minimo && pausa <= maximo;
            antes = *abajo;
        } else if (suelta != m_soltadas.end() && (suelta->instante == t || e.repeat)) {
            // X's repeat pair comes only once the key has been down for the
            // repeat delay; a press the program never saw go down repeats
            // one of unknown origin.
            const Sostenida& s = suelta->sostenida;
            repite = s.desde == 0 || t >= s.desde + quint64(qMax(0, r.retardo - kHolguraMs));
            antes = s;
        } else if (e.repeat) {
            repite = true;
        }
        m_soltadas.remove(clave);
        if (!repite) {
            Sostenida nueva;
            nueva.desde = nueva.ultima = t;
            nueva.en = QGuiApplication::focusObject();
            nueva.conFoco = nueva.en;
            nueva.ventana = QGuiApplication::focusWindow();
            m_sostenidas.insert(clave, nueva);
            return {};
        }
        if (antes.desde == 0)
            antes.origen = Pulsaciones::Origen::Desconocido;
        antes.ultima = t;
        ++antes.repeticiones;
        m_sostenidas.insert(clave, antes);
        return origenDe(antes);
    }

    static Pulsaciones::Pulsada origenDe(const Sostenida& s)
    {
        using Pulsaciones::Origen;
        if (s.origen != Origen::Propia)
            return {s.origen, nullptr};
        if (!s.conFoco)
            return {Origen::SinFoco, nullptr};
        if (!s.en)
            return {Origen::Ido, nullptr};
        return {Origen::En, s.en.data()};
    }

    struct Soltada {
        quint64 instante = 0;
        Sostenida sostenida;
    };

    /// By the key X reports (claveDe).
    QHash<quint64, Sostenida> m_sostenidas;
    /// The last release of each key not pressed again since.
    QHash<quint64, Soltada> m_soltadas;
    /// X's releases of each key code Qt has not handed over yet.
    static constexpr qsizetype kSueltasX = 8;
    QHash<quint64, QList<quint64>> m_sueltasX;
    QList<TeclaEnEntrega> m_entregas;
    /// The keys handed over, by time stamp, for a copy delivered after
    /// them, and their stamps in the order they came.
    static constexpr quint64 kVigenciaMs = 60000;
    QHash<quint64, QList<TeclaEnEntrega>> m_recientes;
    QQueue<quint64> m_orden;
    Ritmo m_ritmo;
    bool m_ritmoLeido = false;
};

TeclasDelSistema* teclasDelSistema()
{
    static QPointer<TeclasDelSistema> s;
    if (!s && qGuiApp)
        s = new TeclasDelSistema(qGuiApp);
    return s;
}

} // namespace

namespace Pulsaciones {

void seguir()
{
    teclasDelSistema();
}

Pulsada de(const QKeyEvent* tecla)
{
    const TeclasDelSistema* s = teclasDelSistema();
    if (const TeclaEnEntrega* entrega = s ? s->delSistema(tecla) : nullptr)
        return entrega->pulsada();
    return tecla->isAutoRepeat() ? Pulsada{Origen::Desconocido, nullptr} : Pulsada{};
}

quint64 pulsacion(const QKeyEvent* tecla)
{
    const TeclasDelSistema* s = teclasDelSistema();
    const TeclaEnEntrega* entrega = s ? s->delSistema(tecla) : nullptr;
    return entrega ? entrega->desde : 0;
}

bool sigueAbajo(quint64 desde)
{
    const TeclasDelSistema* s = teclasDelSistema();
    return desde == 0 || !s || s->sigueAbajo(desde);
}

int retardoRepeticion()
{
    TeclasDelSistema* s = teclasDelSistema();
    return s ? s->ritmo().retardo : kRetardoX;
}

int intervaloRepeticion()
{
    TeclasDelSistema* s = teclasDelSistema();
    return s ? s->ritmo().intervalo : Ritmo{}.intervalo;
}

void fijarRetenerActivacion(RetenerActivacion retener)
{
    retenerActivacion() = std::move(retener);
}

void fijarTomarTecla(TomarTecla tomar)
{
    tomarTecla() = std::move(tomar);
}

void fijarVerTeclaX(VerTeclaX ver)
{
    verTeclaX() = std::move(ver);
}

} // namespace Pulsaciones
