#include "OrigenTeclas.h"

#include "Ocupacion.h"
#include "Pulsaciones.h"
#include "Reloj.h"
#include "Teclas.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>


namespace {

/// One key as X reported it.
struct TeclaX {
    bool pulsada = false;
    quint32 codigo = 0;
    quint32 instante = 0;
};

/// A key of the window system the layer took from a window, as Qt gave it:
/// its copy is still to come.
struct Tomada {
    TeclaX x;
    /// When Qt delivered it (this process's clock, ms).
    qint64 vista = 0;
    /// The same on the program's steady clock (Reloj).
    qint64 desde = 0;
    const QObject* ventana = nullptr;
    int tecla = 0;
    Qt::KeyboardModifiers modificadores;
    quint32 virtual_ = 0;
    quint32 modificadoresX = 0;
    QString texto;
    bool repeticion = false;
    int cuenta = 1;
    /// The menu open then, which took the keys.
    QPointer<QWidget> menu;
    /// A shortcut of a later key fired before its copy came.
    bool antesDeAtajo = false;
    /// The boxes (modal windows) up when it went down: one that came since
    /// is none of its.
    QList<QPointer<QWidget>> cajas;
    /// Where the focus of its window was when he clicked before its copy
    /// came: where it went down. Null while he has not clicked.
    QPointer<QObject> en;
    /// Its place among the keys taken.
    quint64 orden = 0;
    /// Qt has not judged it for the shortcuts yet: its copy is.
    bool porJuzgar = false;
};

/// Another window taking the keyboard from the one his keys went to.
struct Activacion {
    /// The window that takes it, while it stands; null with `aOtroPrograma`.
    QPointer<QWindow> ventana;
    bool aOtroPrograma = false;
    Qt::FocusReason razon = Qt::ActiveWindowFocusReason;
};

/// An event of the window system (his pointer, the window manager's close,
/// another window taking the keyboard) that waits for the copies of the
/// keys he gave before it.
struct Retenido {
    QPointer<QWindow> ventana;
    /// Null for an activation.
    std::shared_ptr<QEvent> evento;
    std::optional<Activacion> activacion;
    /// The last key taken before it.
    quint64 tras = 0;
    /// The boxes up when it came: one that came since came after it.
    QList<QPointer<QWidget>> cajas;
    /// A box came after it: it waits for the box to go and the keyboard
    /// to come back to its window.
    bool trasCaja = false;
    /// When that box was seen gone (Reloj, ms); -1 before.
    qint64 cajaIda = -1;
};

/// A key whose copy the program delivers itself, once it may: the layer's
/// copy of a key pressed before the box that holds the keyboard now, or the
/// key of a window gone, whose copy the layer never sends.
struct Propia {
    Tomada t;
    /// The window it went down in, while it is there.
    QPointer<QObject> ventana;
    /// Its copy came: it was his key, however long the box stays up.
    bool llegada = false;
};

/// A box up blocks `ventana`: it is neither the box nor a window of it.
bool bloqueada(const QWindow* ventana)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWindow* w = ventana; w; w = w->transientParent())
        if (w == modal->windowHandle())
            return false;
    return true;
}

/// The boxes up now.
QList<QPointer<QWidget>> cajasAbiertas()
{
    QList<QPointer<QWidget>> cajas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isModal() && w->isVisible())
            cajas.append(w);
    return cajas;
}

class ColaDelSistema : public QObject {
public:
    explicit ColaDelSistema(QObject* padre) : QObject(padre)
    {
        m_reloj.start();
        // X's keys as the program reads them.
        Pulsaciones::seguir();
        Pulsaciones::fijarVerTeclaX(
            [this](bool pulsada, quint32 codigo, quint32 instante) { deX({pulsada, codigo, instante}); });
        // A box that closes, a window that takes the keyboard: the keys
        // kept for later may go.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &ColaDelSistema::programarPropias);
        // What waits behind keys whose bound passed goes on the clock that
        // lets the reads go, just before them.
        connect(&Ocupacion::instancia(), &Ocupacion::teclasLlegadas, this, &ColaDelSistema::soltarRetenidos);
        Pulsaciones::fijarRetenerActivacion(
            [this](QWindow* ventana, Qt::FocusReason razon) { return retenerActivacion(ventana, razon); });
        Pulsaciones::fijarTomarTecla([this](QWindow* ventana, const QKeyEvent& e) { return bloqueadaPorCaja(ventana, e); });
        connect(&Ocupacion::instancia(), &Ocupacion::reiniciada, this, [this] {
            m_tomadas.clear();
            m_propias.clear();
            m_retenidos.clear();
            m_pulsadaEn.clear();
            m_tecleaEn.clear();
            m_cerradas.clear();
            m_enCaminoHasta = 0;
        });
    }
    ~ColaDelSistema() override
    {
        Pulsaciones::fijarRetenerActivacion({});
        Pulsaciones::fijarTomarTecla({});
        Pulsaciones::fijarVerTeclaX({});
    }

    void deX(const TeclaX& x)
    {
        if (x.pulsada)
            m_abajo.insert(x.codigo);
        else
            m_abajo.remove(x.codigo);
        // Keys Qt never delivers (to a window a box blocks) are not kept
        // for ever.
        if (m_sinVer.size() >= kMaximo)
            m_sinVer.removeFirst();
        m_sinVer.append(x);
    }

    /// Qt delivers a key of the window system as it was: the first X key
    /// of its kind and code not delivered yet; the ones before it Qt
    /// dropped.
    std::optional<TeclaX> vista(const QKeyEvent* e) { return tomar(m_sinVer, e); }

    /// The layer took the key `e`, X's `x`, from `ventana`.
    void tomada(const TeclaX& x, const QKeyEvent* e, QObject* ventana)
    {
        const qint64 ahora = m_reloj.elapsed();
        // Its copy comes within the bus's time-out; one that never comes (a
        // listener kept the key) is not waited for.
        while (!m_tomadas.isEmpty() && ahora - m_tomadas.constFirst().vista > kEsperaCopiaMs)
            m_tomadas.removeFirst();
        if (m_tomadas.size() >= kMaximo)
            m_tomadas.removeFirst();
        m_tomadas.append({x, ahora, Reloj::msTranscurridos(), ventana, e->key(), e->modifiers(),
                          e->nativeVirtualKey(), e->nativeModifiers(), e->text(), e->isAutoRepeat(), e->count(),
                          QApplication::activePopupWidget(), false, cajasAbiertas(), nullptr, ++m_orden,
                          x.pulsada && std::exchange(m_atajoPorJuzgar, 0) == x.codigo});
        if (!m_ventanas.contains(ventana)) {
            m_ventanas.insert(ventana);
            connect(ventana, &QObject::destroyed, this, [this, ventana] { perdidas(ventana); });
        }
        avisarEnCamino();
    }

    /// The layer's copies come in the order it took the keys: a copy is
    /// the copy of the first key it took of its kind and code.
    std::optional<Tomada> copia(const QKeyEvent* e) { return tomar(m_tomadas, e); }

    /// Qt is to judge the key `e` for the shortcuts as the window system
    /// gives it to `ventana`, while keys typed there before it are on their
    /// way: what its shortcut does (a save) would come before they land. It
    /// goes as a key instead, and its copy is judged, in its turn. True when
    /// it waits. A modifier's own press fires nothing, and neither waits nor
    /// is waited for.
    bool retenerAtajo(const QWindow* ventana, const QKeyEvent* e)
    {
        if (Teclas::modificador(e->key()))
            return false;
        const qint64 ahora = Reloj::msTranscurridos();
        const bool antes = std::any_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const Tomada& t) {
            return t.ventana == ventana && !Teclas::modificador(t.tecla) && ahora - t.desde < OrigenTeclas::kEnCaminoMs;
        });
        if (!antes && !esperaPropias(ventana, m_orden))
            return false;
        m_atajoPorJuzgar = e->nativeScanCode();
        return true;
    }
    /// The press the layer is to take next was not judged for the shortcuts.
    quint32 m_atajoPorJuzgar = 0;

    /// A shortcut fires: Qt judges each key for the shortcuts as the window
    /// system gives it, so a later key's shortcut comes before the copies of
    /// the keys the layer holds still.
    void atajo()
    {
        for (Tomada& t : m_tomadas)
            t.antesDeAtajo = true;
    }

    /// He clicks: the keys on their way he gave before it (up to `tras`)
    /// went down where the focus of their window is now, before the click
    /// moves it.
    void clic(quint64 tras)
    {
        for (Tomada& t : m_tomadas)
            if (!t.en && t.orden <= tras)
                if (const auto* ventana = qobject_cast<const QWindow*>(t.ventana))
                    t.en = ventana->focusObject();
    }
    void clic() { clic(m_orden); }

    /// The window system's event `e` for `ventana` (his pointer, the window
    /// manager's close) waits, while the layer still holds keys he gave that
    /// window before it (or such events wait already): a click into another
    /// box would leave theirs before they land there, and what leaving it
    /// does (a format, a number padded) would come between his keys; a close
    /// would judge and store the window without them. True when it waits.
    bool retenerDelSistema(QWindow* ventana, const QEvent* e)
    {
        // What waited before it and may go now goes first (a box his held
        // click opened runs its loop inside that click).
        soltarRetenidos();
        // A click or the wheel once the box is gone: the window system gave
        // him the pointer, so what waited for the keyboard to come back goes.
        if (e->type() != QEvent::MouseMove && e->type() != QEvent::Close && !QApplication::activeModalWidget()) {
            bool volvio = false;
            for (Retenido& q : m_retenidos)
                volvio = std::exchange(q.trasCaja, false) || volvio;
            if (volvio)
                soltarRetenidos();
        }
        // What waits for a box to go holds none of the box's own.
        if (!esperaTeclas(ventana, m_orden)
            && std::all_of(m_retenidos.begin(), m_retenidos.end(), [this](Retenido& p) { return trasCaja(p); }))
            return false;
        // A listener that keeps a key holds his pointer no longer than the
        // reads wait for it: it goes as their bound passes (teclasLlegadas).
        m_retenidos.append({ventana, std::shared_ptr<QEvent>(e->clone()), std::nullopt, m_orden, cajasAbiertas()});
        return true;
    }

    /// The window system gives the keyboard to `ventana` (null: another
    /// program) while keys he typed into the window that has it are on their
    /// way: leaving it now would judge what he typed there (an amount
    /// formatted) without them. It waits behind them, as X gave them. A box
    /// the program raises and a menu are the program's own doing, in its own
    /// order; a window hidden took its keys already. True when it waits.
    bool retenerActivacion(QWindow* ventana, Qt::FocusReason razon)
    {
        QWindow* deja = QGuiApplication::focusWindow();
        if (m_activando || !deja || deja == ventana || !deja->isVisible())
            return false;
        if (ventana && (ventana->modality() != Qt::NonModal || ventana->type() == Qt::Popup))
            return false;
        soltarRetenidos();
        const bool delante = std::any_of(m_retenidos.cbegin(), m_retenidos.cend(),
                                         [](const Retenido& r) { return r.ventana != nullptr; });
        if (!delante && !esperaTeclas(deja, m_orden) && !esperaPropias(deja, m_orden))
            return false;
        m_retenidos.append(
            {deja, nullptr, Activacion{ventana, ventana == nullptr, razon}, m_orden, cajasAbiertas()});
        return true;
    }

    /// Qt drops a key the window system hands to a window a box blocks,
    /// before any filter sees it; X gave it there before the box took the
    /// keyboard, so it is his key where he typed it. While his window has
    /// the keyboard still, with nothing of his on its way there, it lands at
    /// once, before the box takes the keyboard; else after the box, in order.
    /// A held key's repeat stays dropped. True when it is taken.
    bool bloqueadaPorCaja(QWindow* ventana, const QKeyEvent& e)
    {
        if (!QWindowPrivate::get(ventana)->blockedByModalWindow || e.isAutoRepeat()
            || QApplication::activePopupWidget())
            return false;
        // What he was typing is kept; a command (Return, Esc, a shortcut)
        // typed before the box is not played under it or after it.
        const QString texto = e.text();
        if (texto.isEmpty() || !texto.front().isPrint()
            || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // Where he was typing: what the program did since (the focus put in
        // another box before the box showed) came after his key.
        QWidget* foco = m_tecleaEn.value(ventana);
        if (!foco || !foco->isVisible())
            foco = qobject_cast<QWidget*>(ventana->focusObject());
        if (!foco)
            return false;
        if (QGuiApplication::focusWindow() == ventana && !esperaTeclas(ventana, m_orden)
            && !esperaPropias(ventana, m_orden)) {
            QKeyEvent copia(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(),
                            e.nativeModifiers(), e.text(), e.isAutoRepeat(), ushort(e.count()));
            copia.setTimestamp(e.timestamp());
            const QEvent* anterior = Teclas::copiaEnEntrega(&copia);
            QCoreApplication::sendEvent(foco, &copia);
            Teclas::copiaEnEntrega(anterior);
            return true;
        }
        // The boxes it belongs to are its own; the one blocking it came after.
        QList<QPointer<QWidget>> suyas;
        for (const QPointer<QWidget>& caja : cajasAbiertas())
            for (const QWindow* v = ventana; v; v = v->transientParent())
                if (v == caja->windowHandle())
                    suyas.append(caja);
        Tomada t{{e.type() == QEvent::KeyPress, e.nativeScanCode(), quint32(e.timestamp())},
                 m_reloj.elapsed(), Reloj::msTranscurridos(), ventana, e.key(), e.modifiers(),
                 e.nativeVirtualKey(), e.nativeModifiers(), e.text(), e.isAutoRepeat(), e.count(),
                 nullptr, false, suyas, foco, ++m_orden, false};
        m_propias.append({t, ventana, true});
        programarPropias();
        avisarEnCamino();
        return true;
    }

    /// Qt acts on an activation held, as the window system handed it over.
    void activar(const Activacion& a)
    {
        if (!a.aOtroPrograma && (!a.ventana || bloqueada(a.ventana)))
            return;
        QWindowSystemInterfacePrivate::ActivatedWindowEvent evento(a.ventana, a.razon);
        const bool antes = std::exchange(m_activando, true);
        QGuiApplicationPrivate::processWindowSystemEvent(&evento);
        m_activando = antes;
    }

    /// The pointer's events that waited, in order, once the copies of the
    /// keys before each came (or their time passed). One that came before a
    /// box up now was his before that box: it waits for the box to go, as
    /// the keys before it do, and the box's own go past it.
    void soltarRetenidos()
    {
        for (;;) {
            const auto p = std::find_if(m_retenidos.begin(), m_retenidos.end(),
                                        [this](Retenido& q) { return !q.ventana || !trasCaja(q); });
            if (p == m_retenidos.end())
                return;
            if (p->ventana && (esperaTeclas(p->ventana, p->tras) || esperaPropias(p->ventana, p->tras)))
                return;
            const Retenido retenido = *p;
            m_retenidos.erase(p);
            if (retenido.activacion) {
                activar(*retenido.activacion);
                continue;
            }
            // A window a box blocks or closed takes none, as the window
            // system gives it none.
            if (!retenido.ventana || !retenido.ventana->isVisible() || bloqueada(retenido.ventana))
                continue;
            if (retenido.evento->type() == QEvent::MouseButtonPress)
                clic(retenido.tras);
            // It is his, as the window system gave it.
            const QEvent* anterior = Teclas::copiaEnEntrega(retenido.evento.get());
            const bool cierre = retenido.evento->type() == QEvent::Close;
            const QObject* ventana = retenido.ventana;
            if (cierre)
                cierra(retenido.ventana);
            comoDelSistema(retenido.ventana, retenido.evento.get());
            Teclas::copiaEnEntrega(anterior);
            if (cierre && retenido.ventana && retenido.ventana->isVisible())
                noCerro(ventana);
        }
    }

    /// Delivers `e`, held, with the mark the window system gave it: only a
    /// spontaneous wheel a widget does not take passes on to its parent (a
    /// label's to its scroll area). Nothing holds it again.
    void comoDelSistema(QObject* receptor, QEvent* e)
    {
        QCoreApplicationPrivate::setEventSpontaneous(e, true);
        const QEvent* antes = std::exchange(m_soltado, e);
        // sendEvent would take the mark away.
        QCoreApplication::instance()->notify(receptor, e);
        m_soltado = antes;
    }
    /// The held event being given back now.
    const QEvent* m_soltado = nullptr;

    /// The window manager closes `ventana`: the keys X gave it are its own,
    /// and a copy the layer hands on late goes to no other window. Known
    /// before the close is delivered, since a window may go with it.
    void cierra(QObject* ventana)
    {
        m_cerradas.insert(ventana);
        if (!m_ventanas.contains(ventana)) {
            m_ventanas.insert(ventana);
            connect(ventana, &QObject::destroyed, this, [this, ventana] { perdidas(ventana); });
        }
    }
    /// The window refused its close: it stays, and takes its keys.
    void noCerro(const QObject* ventana) { m_cerradas.remove(ventana); }
    /// A copy for `ventana` goes nowhere: the window manager closed it.
    bool cerradaPorElSistema(const QWindow* ventana) const
    {
        return m_cerradas.contains(ventana) && !ventana->isVisible();
    }

    /// The copy of `t`, meant for `ventana`, waits: a box came since its key
    /// went down, or keys before it wait already.
    void retener(const Tomada& t, QObject* ventana)
    {
        m_propias.append({t, ventana, true});
        programarPropias();
    }
    bool hayRetenidas() const
    {
        return std::any_of(m_propias.cbegin(), m_propias.cend(), [](const Propia& p) { return p.llegada; });
    }

    void programarPropias()
    {
        if ((m_propias.isEmpty() && m_retenidos.isEmpty()) || m_propiasProgramadas)
            return;
        m_propiasProgramadas = true;
        QMetaObject::invokeMethod(this, &ColaDelSistema::entregarPropias, Qt::QueuedConnection);
    }

    /// Tells whoever waits for the keys on their way (the reads) until when
    /// they are: the copy of a key taken comes within the layer's time-out,
    /// or never (a listener kept it).
    void avisarEnCamino()
    {
        qint64 ultima = -1;
        for (const Tomada& t : std::as_const(m_tomadas))
            ultima = std::max(ultima, t.desde);
        for (const Propia& p : std::as_const(m_propias))
            ultima = std::max(ultima, p.t.desde);
        const qint64 hasta = ultima < 0 ? 0 : ultima + OrigenTeclas::kEnCaminoMs;
        if (hasta != m_enCaminoHasta) {
            m_enCaminoHasta = hasta;
            Ocupacion::fijarTeclasEnCamino(hasta);
        }
    }

    bool abajo(quint32 codigo) const { return m_abajo.contains(codigo); }

    /// Keys given to `ventana` up to `tras` whose copies may still come.
    bool esperaTeclas(const QObject* ventana, quint64 tras) const
    {
        const qint64 ahora = Reloj::msTranscurridos();
        return std::any_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const Tomada& t) {
            return t.ventana == ventana && t.orden <= tras && ahora - t.desde < OrigenTeclas::kEnCaminoMs;
        });
    }
    /// The box `caja` is up: his pointer held before it came waits for it.
    void cajaVista(QWidget* caja)
    {
        for (Retenido& q : m_retenidos)
            if (!q.cajas.contains(caja)) {
                q.trasCaja = true;
                q.cajaIda = -1;
            }
    }
    /// Keys given to `ventana` up to `tras` the program delivers itself
    /// still (after a box).
    bool esperaPropias(const QObject* ventana, quint64 tras) const
    {
        return std::any_of(m_propias.cbegin(), m_propias.cend(),
                           [&](const Propia& p) { return p.ventana == ventana && p.t.orden <= tras; });
    }
    /// A box that came after `p` holds the keyboard, or it went and its
    /// window has not the keyboard back yet: there his click would change
    /// the focus unseen, and what leaving a box does would not happen. The
    /// window system gives it back at once; one that does not is not waited
    /// for longer than a key on its way.
    bool trasCaja(Retenido& p)
    {
        QWidget* caja = QApplication::activeModalWidget();
        if (caja && !p.cajas.contains(caja)) {
            cajaVista(caja);
            return true;
        }
        if (!p.trasCaja || !p.ventana || !p.ventana->isVisible() || QGuiApplication::focusWindow() == p.ventana)
            return false;
        const qint64 ahora = Reloj::msTranscurridos();
        if (p.cajaIda < 0) {
            for (Retenido& q : m_retenidos)
                if (q.trasCaja && q.cajaIda < 0)
                    q.cajaIda = ahora;
            QTimer::singleShot(OrigenTeclas::kEnCaminoMs + 1, this, &ColaDelSistema::soltarRetenidos);
        }
        return ahora - p.cajaIda < OrigenTeclas::kEnCaminoMs;
    }

    /// The originals being delivered to their windows (a box's loop may
    /// deliver one inside another), and whether each went on to a widget:
    /// else the layer took it.
    struct Original {
        const QKeyEvent* evento;
        TeclaX x;
        QObject* ventana;
        bool alcanzo = false;
    };
    QList<Original> m_originales;
    /// The layer took the last key it could: it takes the next too.
    bool m_capaActiva = false;
    /// The press of a copy being delivered now.
    const QKeyEvent* m_copiaPulsada = nullptr;
    /// The press of a copy Qt judges for the shortcuts, as its key was not.
    const QKeyEvent* m_copiaPorJuzgar = nullptr;
    /// Where the copies of the keys still down went, when not to the focus.
    QHash<quint32, QPointer<QObject>> m_pulsadaEn;
    /// The widget a copy is delivered to now in place of the focus.
    QPointer<QWidget> m_cae;
    /// Where the last key of the window system pressed in each window went.
    QHash<const QWindow*, QPointer<QWidget>> m_tecleaEn;

private:
    static constexpr qsizetype kMaximo = 256;
    static constexpr qint64 kEsperaCopiaMs = 2000;

    template <typename T>
    static std::optional<T> tomar(QList<T>& lista, const QKeyEvent* e)
    {
        const bool pulsada = e->type() == QEvent::KeyPress;
        for (qsizetype i = 0; i < lista.size(); ++i) {
            const TeclaX& x = dato(lista.at(i));
            if (x.pulsada == pulsada && x.codigo == e->nativeScanCode()) {
                const T t = lista.at(i);
                lista.remove(0, i + 1);
                return t;
            }
        }
        return std::nullopt;
    }
    static const TeclaX& dato(const TeclaX& x) { return x; }
    static const TeclaX& dato(const Tomada& t) { return t.x; }

    /// The layer sends no copy to a window that is gone: the keys it took
    /// from it go where X sends keys now, in their order.
    void perdidas(const QObject* ventana)
    {
        m_ventanas.remove(ventana);
        const bool cerradaAntes = m_cerradas.remove(ventana);
        QList<Tomada> suyas;
        for (auto t = m_tomadas.begin(); t != m_tomadas.end();) {
            if (t->ventana == ventana) {
                suyas.append(*t);
                t = m_tomadas.erase(t);
            } else {
                ++t;
            }
        }
        if (suyas.isEmpty())
            return;
        if (cerradaAntes) {
            avisarEnCamino();
            return;
        }
        for (const Tomada& t : std::as_const(suyas))
            m_propias.append({t, nullptr, false});
        programarPropias();
    }

    /// Where a key the program delivers itself goes: the widget it went
    /// down in (his click said which), else its window, while they are
    /// shown; else where X sends keys now, the window with the focus.
    static QObject* destino(const Propia& p)
    {
        if (auto* w = qobject_cast<QWidget*>(p.t.en.data()); w && w->isVisible())
            return w;
        if (auto* v = qobject_cast<QWindow*>(p.ventana.data()); v && v->isVisible())
            return v;
        return QGuiApplication::focusWindow();
    }

    /// In their order, each once no box that came after its key holds the
    /// keyboard and there is somewhere to deliver it (the window under a box
    /// that closed takes the focus back).
    void entregarPropias()
    {
        m_propiasProgramadas = false;
        const qint64 ahora = m_reloj.elapsed();
        while (!m_propias.isEmpty()) {
            // His pointer before this key goes before it.
            soltarRetenidos();
            if (m_propias.isEmpty())
                break;
            const Propia& p = m_propias.constFirst();
            if (!p.llegada && ahora - p.t.vista > kEsperaCopiaMs) {
                m_propias.removeFirst();
                continue;
            }
            const QWidget* caja = QApplication::activeModalWidget();
            if (caja && !p.t.cajas.contains(caja))
                break;
            QObject* receptor = destino(p);
            if (!receptor)
                break;
            const Tomada t = m_propias.takeFirst().t;
            QKeyEvent e(t.x.pulsada ? QEvent::KeyPress : QEvent::KeyRelease, t.tecla, t.modificadores, t.x.codigo,
                        t.virtual_, t.modificadoresX, t.texto, t.repeticion, ushort(t.cuenta));
            e.setTimestamp(t.x.instante);
            const QEvent* anterior = Teclas::copiaEnEntrega(&e);
            const QKeyEvent* pulsada = std::exchange(m_copiaPulsada, t.x.pulsada ? &e : m_copiaPulsada);
            const QKeyEvent* porJuzgar = std::exchange(m_copiaPorJuzgar, t.porJuzgar ? &e : m_copiaPorJuzgar);
            QCoreApplication::sendEvent(receptor, &e);
            m_copiaPulsada = pulsada;
            m_copiaPorJuzgar = porJuzgar;
            Teclas::copiaEnEntrega(anterior);
        }
        soltarRetenidos();
        avisarEnCamino();
    }

    QElapsedTimer m_reloj;
    QList<TeclaX> m_sinVer;
    QList<Tomada> m_tomadas;
    QList<Propia> m_propias;
    QList<Retenido> m_retenidos;
    quint64 m_orden = 0;
    bool m_propiasProgramadas = false;
    qint64 m_enCaminoHasta = 0;
    QSet<const QObject*> m_ventanas;
    /// Windows the window manager closed, while they are.
    QSet<const QObject*> m_cerradas;
    QSet<quint32> m_abajo;
    /// An activation held is being acted on.
    bool m_activando = false;
};

ColaDelSistema* cola(bool crear)
{
    static QPointer<ColaDelSistema> s;
    if (!s && crear && QCoreApplication::instance())
        s = new ColaDelSistema(QCoreApplication::instance());
    return s;
}

} // namespace

namespace OrigenTeclas {

void seguir()
{
    cola(true);
}

Entrega::Entrega(QObject*& receptor, QEvent* evento)
{
    const auto tipo = evento->type();
    ColaDelSistema* s = cola(false);
    if (!s || !receptor)
        return;
    if (tipo == QEvent::Shortcut) {
        s->atajo();
        return;
    }
    if (evento == s->m_soltado)
        return;
    switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Close:
        if (evento->spontaneous() && receptor->isWindowType()) {
            // A close the program itself asks for (a dialog's done) comes
            // through the window system too, in its own step.
            if (tipo == QEvent::Close && QWindowPrivate::get(static_cast<QWindow*>(receptor))->inClose)
                return;
            if (s->retenerDelSistema(static_cast<QWindow*>(receptor), evento)) {
                m_atendida = true;
                return;
            }
            if (tipo == QEvent::MouseButtonPress)
                s->clic();
            if (tipo == QEvent::Close) {
                m_cierre = static_cast<QWindow*>(receptor);
                m_cerrando = receptor;
                s->cierra(receptor);
            }
        }
        return;
    default:
        break;
    }
    // A box closed: what waited for it may go.
    if (tipo == QEvent::Hide && receptor->isWidgetType() && static_cast<QWidget*>(receptor)->isModal()) {
        s->programarPropias();
        return;
    }
    if (tipo == QEvent::Show && receptor->isWidgetType() && static_cast<QWidget*>(receptor)->isModal()) {
        s->cajaVista(static_cast<QWidget*>(receptor));
        return;
    }
    if (tipo == QEvent::ShortcutOverride && evento->spontaneous() && receptor->isWindowType()
        && s->retenerAtajo(static_cast<QWindow*>(receptor), static_cast<QKeyEvent*>(evento))) {
        // Taken as a key: no shortcut now.
        evento->accept();
        m_atendida = true;
        return;
    }
    // Qt asks again whether a copy's press is a shortcut: it judged the key
    // of the window system already, as it came (unless it waited), and a modifier's copy taken
    // for a new press of it would undo what that press did (Alt alone).
    if (tipo == QEvent::ShortcutOverride && !evento->spontaneous() && s->m_copiaPulsada
        && s->m_copiaPulsada != s->m_copiaPorJuzgar
        && static_cast<QKeyEvent*>(evento)->key() == s->m_copiaPulsada->key()) {
        evento->accept();
        m_atendida = true;
        return;
    }
    if (tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease)
        return;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->nativeScanCode() == 0)
        return;
    if (!receptor->isWindowType()) {
        for (auto& o : s->m_originales)
            if (o.evento == evento)
                o.alcanzo = true;
        if (auto* w = qobject_cast<QWidget*>(receptor); w && tipo == QEvent::KeyPress && w->window()->windowHandle())
            s->m_tecleaEn.insert(w->window()->windowHandle(), w);
        return;
    }
    // Each key of the window system reaches its window first.
    if (evento->spontaneous()) {
        if (const auto x = s->vista(tecla)) {
            s->m_originales.append({tecla, *x, receptor});
            m_original = true;
            // Whoever follows the keys before the layer takes this one
            // waits for its copy.
            if (s->m_capaActiva) {
                m_tomada = true;
                m_anteriorTomada = Teclas::tomadaEnEntrega(evento);
            }
        }
        return;
    }
    if (tecla->timestamp() != 0)
        return;
    const auto t = s->copia(tecla);
    if (!t)
        return;
    tecla->setTimestamp(t->x.instante);
    auto* ventana = static_cast<QWindow*>(receptor);
    m_copia = true;
    if (s->cerradaPorElSistema(ventana)) {
        m_atendida = true;
        return;
    }
    // A menu a later key's shortcut opened since is none of its: it goes to
    // its window's widget, as it went before (Alt's copy closed the menu
    // Alt+E opened).
    const QWidget* menu = QApplication::activePopupWidget();
    auto* suyo = qobject_cast<QWidget*>(ventana->focusObject());
    const QWidget* modal = QApplication::activeModalWidget();
    auto* donde = qobject_cast<QWidget*>(t->en.data());
    if (t->antesDeAtajo && menu && menu != t->menu && menu->windowHandle() != ventana && suyo && suyo->isVisible()
        && (!modal || suyo->window() == modal)) {
        receptor = suyo;
    } else if ((modal && !t->cajas.contains(modal)) || (!modal && s->hayRetenidas())) {
        // A box that came after its key went down holds the keyboard: the
        // key is none of its, and goes after it, in order.
        s->retener(*t, receptor);
        m_atendida = true;
        return;
    } else if (donde && donde != suyo && donde->isVisible() && donde->window()->windowHandle() == ventana) {
        // He clicked elsewhere before its copy came: it goes where it went
        // down, and what it does there leaves his caret where he put it. Its
        // release follows it there.
        receptor = donde;
        m_suFoco = QApplication::focusWidget();
        m_desviada = true;
        m_anteriorCae = std::exchange(s->m_cae, donde);
        if (tipo == QEvent::KeyPress)
            s->m_pulsadaEn.insert(t->x.codigo, donde);
    } else if (auto* pulsada = qobject_cast<QWidget*>(s->m_pulsadaEn.value(t->x.codigo).data());
               tipo == QEvent::KeyRelease && pulsada && pulsada != suyo && pulsada->isVisible()
               && pulsada->window()->windowHandle() == ventana) {
        receptor = pulsada;
        m_suFoco = QApplication::focusWidget();
        m_desviada = true;
        m_anteriorCae = std::exchange(s->m_cae, pulsada);
    } else if (!ventana->isVisible()) {
        // A window hidden since (the box his key before closed) takes no
        // key: X sends it to the window with the focus now, and while none
        // has it yet, to the one that takes it next.
        QWindow* foco = QGuiApplication::focusWindow();
        if (!foco) {
            s->retener(*t, nullptr);
            m_atendida = true;
            return;
        }
        receptor = foco;
    }
    if (receptor != donde || tipo == QEvent::KeyRelease)
        s->m_pulsadaEn.remove(t->x.codigo);
    m_anterior = Teclas::copiaEnEntrega(evento);
    if (tipo == QEvent::KeyPress) {
        m_pulsada = true;
        m_anteriorPulsada = std::exchange(s->m_copiaPulsada, tecla);
        m_anteriorPorJuzgar = std::exchange(s->m_copiaPorJuzgar, t->porJuzgar ? tecla : s->m_copiaPorJuzgar);
    }
}

Entrega::~Entrega()
{
    if (m_cierre && m_cierre->isVisible())
        if (ColaDelSistema* s = cola(false))
            s->noCerro(m_cerrando);
    if (m_copia) {
        ColaDelSistema* s = cola(false);
        if (!m_atendida) {
            Teclas::copiaEnEntrega(m_anterior);
            if (m_pulsada && s) {
                s->m_copiaPulsada = m_anteriorPulsada;
                s->m_copiaPorJuzgar = m_anteriorPorJuzgar;
            }
        }
        if (s) {
            if (m_desviada)
                s->m_cae = m_anteriorCae;
            s->avisarEnCamino();
        }
        // A full box moving on as the key lands there does not take the
        // caret from the box his click put it in.
        if (m_suFoco && m_suFoco->isVisible() && QApplication::focusWidget() != m_suFoco
            && !QApplication::activeModalWidget())
            m_suFoco->setFocus(Qt::MouseFocusReason);
        // His pointer after this key may go now.
        if (s)
            s->soltarRetenidos();
    }
    if (m_tomada)
        Teclas::tomadaEnEntrega(m_anteriorTomada);
    ColaDelSistema* s = m_original ? cola(false) : nullptr;
    if (!s || s->m_originales.isEmpty())
        return;
    // No widget had it: the layer took it, and its copy comes later.
    const auto o = s->m_originales.takeLast();
    s->m_capaActiva = !o.alcanzo;
    if (!o.alcanzo)
        s->tomada(o.x, o.evento, o.ventana);
    else if (o.x.pulsada)
        s->m_atajoPorJuzgar = 0;
}

QWidget* dondeCae()
{
    const ColaDelSistema* s = cola(false);
    return s ? s->m_cae.data() : nullptr;
}

void revisar()
{
    if (ColaDelSistema* s = cola(false))
        s->soltarRetenidos();
}

bool abajo(quint32 codigo)
{
    const ColaDelSistema* s = cola(false);
    return s && s->abajo(codigo);
}

} // namespace OrigenTeclas
