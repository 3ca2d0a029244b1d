#include "RutaCopias.h"

#include "OrigenTeclas.h"
#include "Ocupacion.h"
#include "Reloj.h"
#include "Teclas.h"

#include "Pulsaciones.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace OrigenTeclas {

namespace {
/// A press that types a character, no command.
bool esCaracter(const QKeyEvent& e)
{
    return e.type() == QEvent::KeyPress && deCaracter(e);
}

/// A character typed before a box may land in `w` under it: a grid starts
/// an edit on it instead, which what raised the box (a row stored as he
/// left it) would then act on again; there it waits for the box to go.
bool caracterBajoCaja(const QWidget* w)
{
    return !qobject_cast<const QAbstractItemView*>(w);
}
} // namespace

RutaCopias::RutaCopias(std::function<void()> programar) : m_programar(programar), m_propias(std::move(programar))
{
    m_propias.fijarEspera([this](const QObject* ventana) {
        return ventana->isWindowType() && esperaClic(static_cast<const QWindow*>(ventana));
    });
}

void RutaCopias::tomada(const TeclaX& x, const QKeyEvent* e, QObject* ventana)
{
    const qint64 ahora = Reloj::msTranscurridos();
    // Its copy comes within the bus's time-out; one that never comes (a
    // listener kept the key) is not waited for.
    while (!m_tomadas.isEmpty() && ahora - m_tomadas.constFirst().desde > kEsperaCopiaMs)
        m_tomadas.removeFirst();
    if (m_tomadas.size() >= kMaximoGuardadas)
        m_tomadas.removeFirst();
    TeclaTomada t;
    t.x = x;
    t.desde = ahora;
    t.ventana = ventana;
    t.evento = std::make_shared<CopiaTecla>(*e);
    t.menu = QApplication::activePopupWidget();
    t.cajas = cajasAbiertas();
    // X gave it to a box of the program's in the moment after it showed:
    // typed before that box, its copy waits for it to go, and the first of
    // them lands where he was typing under it.
    if (ventana->isWindowType())
        if (QWindow* debajo = debajoDeCajaEnSuMomento(static_cast<QWindow*>(ventana))) {
            t.cajas.removeIf([ventana](const QPointer<QWidget>& c) { return c && c->windowHandle() == ventana; });
            // Keys X gave the window under it before the box, on their way
            // still, land first: this one goes where they leave the focus.
            const bool primera = !m_propias.hayRetenidas() && std::none_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const TeclaTomada& o) {
                return o.ventana == ventana || o.ventana == debajo;
            });
            if (primera)
                t.en = dondeEscribe(debajo);
            t.debajo = debajo;
        }
    t.orden = ++m_orden;
    // Qt judged one X gave a box in its moment there, not in the window it
    // was typed for: its copy is judged where it acts.
    const bool sinJuzgar = std::exchange(m_atajoPorJuzgar, 0) == x.codigo;
    t.porJuzgar = x.pulsada && (sinJuzgar || t.debajo);
    m_tomadas.append(std::move(t));
    vigilar(ventana);
    avisarEnCamino();
}

/// Qt is to judge the key `e` for the shortcuts as the window system gives
/// it to `ventana`, while keys typed there before it are on their way: what
/// its shortcut does (a save) would come before they land. It goes as a key
/// instead, and its copy is judged, in its turn. True when it waits. A
/// modifier's own press fires nothing, and neither waits nor is waited for.
bool RutaCopias::retenerAtajo(const QWindow* ventana, const QKeyEvent* e)
{
    if (Teclas::modificador(e->key()))
        return false;
    const qint64 ahora = Reloj::msTranscurridos();
    const bool antes = std::any_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const TeclaTomada& t) {
        return t.ventana == ventana && !Teclas::modificador(t.tecla()) && ahora - t.desde < kEnCaminoMs;
    });
    // A shortcut typed while another's click is still to come acts after
    // that click, as a key of his.
    if (!antes && !m_propias.esperaPropias(ventana, m_orden) && !esperaClic(ventana))
        return false;
    m_atajoPorJuzgar = e->nativeScanCode();
    return true;
}

/// A shortcut fires: Qt judges each key for the shortcuts as the window
/// system gives it, so a later key's shortcut comes before the copies of the
/// keys the layer holds still.
void RutaCopias::atajo()
{
    for (TeclaTomada& t : m_tomadas)
        t.antesDeAtajo = true;
    m_atajoDesde = m_copiaPulsada ? m_desdeCopia : Reloj::msTranscurridos();
}

/// He clicks: the keys on their way he gave before it (up to `tras`) went
/// down where the focus of their window is now, before the click moves it.
void RutaCopias::clic(quint64 tras)
{
    m_suCierre = {};
    for (TeclaTomada& t : m_tomadas)
        if (!t.en && t.orden <= tras)
            if (const auto* ventana = qobject_cast<const QWindow*>(t.ventana))
                t.en = ventana->focusObject();
}

/// The window manager closes `ventana`: the keys X gave it are its own, and
/// a copy the layer hands on late goes to no other window. Known before the
/// close is delivered, since a window may go with it.
void RutaCopias::cierra(QObject* ventana, qint64 dadoEn)
{
    m_cierreDado = dadoEn >= 0 ? CierreDado{ventana, dadoEn} : CierreDado{};
    m_cerradas.insert(ventana);
    vigilar(ventana);
}

/// A copy for `ventana` goes nowhere: he closed it, by the window manager
/// or by a key of his (Esc, Alt+C, the question to leave answered).
bool RutaCopias::cerradaPorEl(const QObject* ventana) const
{
    const auto* v = qobject_cast<const QWindow*>(ventana);
    return v && m_cerradas.contains(v) && !v->isVisible();
}

/// He asked the window manager to close `ventana` and it stands still: the
/// close is under way (its question to leave is up).
bool RutaCopias::cierraEnCurso(const QObject* ventana) const
{
    const auto* v = qobject_cast<const QWindow*>(ventana);
    return v && m_cerradas.contains(v) && v->isVisible();
}

/// A copy for a window he closed may come as long as the layer's copies do.
bool RutaCopias::hayEnCamino() const
{
    const qint64 ahora = Reloj::msTranscurridos();
    return std::any_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const TeclaTomada& t) {
        return ahora - t.desde < (m_cerradas.contains(t.ventana) ? kEsperaCopiaMs : kEnCaminoMs);
    });
}

/// A key of the window system the program takes before Qt sees it, since
/// it was typed before a box: X gave it to a window a box blocks (before the
/// box took the keyboard), to a box of the program's in the moment after it
/// showed (before he can have seen it), to his window while his shortcut's
/// click is still to come, or to a window his keys held for it wait for. It
/// acts where he was typing in the window it belongs to, in order: a
/// character that nothing of his waits for lands at once, before the box
/// takes the keyboard or the click comes, unless he asked to close that
/// window; anything else (a command, a key behind others, a key typed after
/// his close) once the box is gone. None answers the box. While the layer
/// hears his keys it takes only what Qt would drop (a window a box blocks):
/// the rest reaches the layer, and its copy goes the same way (tomada,
/// ruta). A held key's repeat stays where Qt sends it. True when it is
/// taken.
bool RutaCopias::tomarAntesDeCaja(QWindow* ventana, const QKeyEvent& e, bool capaOye)
{
    soltarActivacionDeCaja();
    // The key X reports: its code, or Qt's key where the platform gives none.
    const quint64 codigo = e.nativeScanCode() != 0 ? e.nativeScanCode() : (quint64(1) << 32) | quint32(e.key());
    if (e.type() == QEvent::KeyRelease) {
        // A release follows its press: at once to the widget it landed in,
        // or after it, to the window it waits for.
        const auto suelta = m_sueltaEn.constFind(codigo);
        if (suelta == m_sueltaEn.cend())
            return false;
        const QPointer<QObject> a = *suelta;
        m_sueltaEn.erase(suelta);
        if (a && a->isWindowType())
            retenerAntesDeCaja(e, static_cast<QWindow*>(a.data()), nullptr);
        else if (a)
            entregarCopia(a, e);
        return true;
    }
    if (e.type() != QEvent::KeyPress || e.isAutoRepeat() || Pulsaciones::repeticion(&e)
        || Teclas::modificador(e.key()) || QApplication::activePopupWidget())
        return false;
    vigilar(ventana);
    // A character typed as the window he closed went, before he can have
    // seen it go, was typed for that window: it writes nowhere else. (His
    // click since is his answer to what he saw.)
    if (esCaracter(e) && trasSuCierre(ventana)) {
        noActuaPorSuCierre(e, ventana, codigo);
        return true;
    }
    QWindow* destino = debajoDeCajaEnSuMomento(ventana);
    // A box that showed in its moment over a window his close left shown:
    // it was typed for the window he closed all the same, whoever hears it
    // (its copy would land under the box while that still has the keyboard).
    if (esCaracter(e) && destino && trasSuCierre(destino)) {
        noActuaPorSuCierre(e, ventana, codigo);
        return true;
    }
    // Qt hands it to a window no box blocks: the layer, which hears each of
    // his keys (a listener may keep one), takes it, and its copy goes in
    // its turn (tomada, ruta).
    const bool bloqueada = QWindowPrivate::get(ventana)->blockedByModalWindow;
    if (capaOye && !bloqueada)
        return false;
    // X gives it to a window his held keys wait for: it goes behind them.
    if (!destino && (bloqueada || esperaClic(ventana) || m_propias.esperaPropias(ventana, m_orden)))
        destino = ventana;
    if (!destino || !destino->isVisible())
        return false;
    // Where he was typing: what the program did since (the focus put in
    // another box before the box showed) came after his key.
    QWidget* foco = dondeEscribe(destino);
    if (!foco)
        return false;
    // A character goes on where he types (a click still to come clicks
    // after it, as it would have without the box); not into a window whose
    // close he asked for, which his answer to the box may yet close.
    if (esCaracter(e) && caracterBajoCaja(foco) && QGuiApplication::focusWindow() == destino
        && !cierraEnCurso(destino) && !esperaTeclas(destino, m_orden) && !m_propias.esperaPropias(destino, m_orden)) {
        entregarCopia(foco, e);
        m_sueltaEn.insert(codigo, foco);
        // Where it leaves the focus (a full box moves on) is his doing: the
        // next key of the moment goes there.
        escribeAlFoco(destino);
        return true;
    }
    // The first of his keys to wait goes where he was typing; each after it
    // where the one before left the focus. Into a window he asked to close,
    // once it has the keyboard back: kept, it takes them as X gives them.
    retenerAntesDeCaja(e, destino, m_propias.esperaPropias(destino, m_orden) ? nullptr : foco,
                       cierraEnCurso(destino));
    m_sueltaEn.insert(codigo, destino);
    return true;
}

/// `e`, given to `ventana` in the moment after the window he closed went,
/// was typed for that window: it is named with the others of that moment.
void RutaCopias::noActuaPorSuCierre(const QKeyEvent& e, const QWindow* ventana, quint64 codigo)
{
    m_propias.noActua(deX(e, ventana));
    m_sueltaEn.insert(codigo, nullptr);
}

/// The window system's key `e`, given to `ventana`, taken by the program
/// before Qt saw it.
TeclaTomada RutaCopias::deX(const QKeyEvent& e, const QWindow* ventana)
{
    TeclaTomada t;
    t.x = {e.type() == QEvent::KeyPress, e.nativeScanCode(), quint32(e.timestamp())};
    t.desde = Reloj::msTranscurridos();
    t.ventana = ventana;
    t.evento = std::make_shared<CopiaTecla>(e);
    t.porJuzgar = e.type() == QEvent::KeyPress;
    return t;
}

/// `e` waits for the boxes that came after it, in order, for `ventana`.
void RutaCopias::retenerAntesDeCaja(const QKeyEvent& e, QWindow* ventana, QWidget* foco, bool conSuTeclado)
{
    // The boxes it belongs to are its own; the one blocking it came after.
    QList<QPointer<QWidget>> suyas;
    for (const QPointer<QWidget>& caja : cajasAbiertas())
        for (const QWindow* v = ventana; v; v = v->transientParent())
            if (v == caja->windowHandle())
                suyas.append(caja);
    TeclaTomada t = deX(e, ventana);
    t.cajas = suyas;
    t.en = foco;
    t.orden = ++m_orden;
    // A window of his that hides as he answers the box (the question to
    // leave) is one he closed: what waits for it acts nowhere.
    vigilar(ventana);
    // A shortcut is judged once its window has the keyboard back.
    m_propias.retener(t, ventana,
                      conSuTeclado || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
    avisarEnCamino();
}

void RutaCopias::escribeAlFoco(QWindow* ventana)
{
    if (ventana && !m_escribeAlFoco.contains(ventana))
        m_escribeAlFoco.append(ventana);
}

/// Where his keys under a box left the focus is where he types.
void RutaCopias::escribeDondeDejaron()
{
    for (const QPointer<QWindow>& ventana : std::exchange(m_escribeAlFoco, {}))
        if (ventana)
            if (auto* w = qobject_cast<QWidget*>(ventana->focusObject()))
                m_escribeEn.insert(ventana.data(), w);
}

void RutaCopias::cajaVista(QWidget* caja)
{
    // A window his close asks about goes as he answers, not as he closed it.
    m_cierreDado = {};
    escribeDondeDejaron();
    m_cajasVistas.removeIf([](const CajaVista& c) { return !c.caja || !c.caja->isVisible(); });
    // The window he was typing in: the one with the keyboard, else (a box
    // gone just before it) the one it stands over.
    QWindow* debajo = QGuiApplication::focusWindow();
    if (!debajo || debajo == caja->windowHandle() || !debajo->isVisible())
        debajo = caja->parentWidget() ? caja->parentWidget()->window()->windowHandle() : nullptr;
    // None (a box with no window of its own, raised as the one before it
    // went and before the keyboard is back): the window that box stood over.
    if ((!debajo || !debajo->isVisible()) && m_debajoDeLaIda && m_debajoDeLaIda->isVisible()
        && m_debajoDeLaIda != caja->windowHandle() && Reloj::msTranscurridos() - m_idaEn < kSinVerMs)
        debajo = m_debajoDeLaIda;
    m_cajasVistas.append({caja, Reloj::msTranscurridos(), debajo});
}

void RutaCopias::cajaIda(const QWidget* caja)
{
    escribeDondeDejaron();
    if (m_activacionCaja && caja->windowHandle() == m_activacionCaja)
        m_activacionCaja = nullptr;
    m_debajoDeLaIda = caja->parentWidget() ? caja->parentWidget()->window()->windowHandle() : nullptr;
    m_idaEn = Reloj::msTranscurridos();
    for (const CajaVista& c : std::as_const(m_cajasVistas))
        if (c.caja == caja && c.debajo) {
            m_debajoDeLaIda = c.debajo;
            // He saw it, and sees the window as it leaves it: where the
            // program put the focus before it is where he types now.
            if (m_idaEn - c.desde >= kSinVerMs)
                m_escribeEn.remove(c.debajo.data());
        }
    m_cajasVistas.removeIf([caja](const CajaVista& c) { return !c.caja || c.caja == caja; });
}

/// The window under the box of the program's whose window is `ventana`,
/// while the moment after it showed lasts; null otherwise.
QWindow* RutaCopias::debajoDeCajaEnSuMomento(const QWindow* ventana)
{
    const qint64 ahora = Reloj::msTranscurridos();
    for (const CajaVista& c : std::as_const(m_cajasVistas))
        if (c.caja && c.caja->isVisible() && c.caja->windowHandle() == ventana && ahora - c.desde < kSinVerMs)
            return c.debajo && c.debajo->isVisible() ? c.debajo.data() : nullptr;
    return nullptr;
}

bool RutaCopias::retenerActivacionDeCaja(QWindow* ventana, Qt::FocusReason razon)
{
    soltarActivacionDeCaja();
    // A later change of the keyboard wins over the box's held one.
    if (ventana != m_activacionCaja)
        m_activacionCaja = nullptr;
    if (!ventana || !debajoDeCajaEnSuMomento(ventana) || QGuiApplication::focusWindow() == ventana)
        return false;
    m_activacionCaja = ventana;
    m_razonCaja = razon;
    QTimer::singleShot(kSinVerMs + 1, this, &RutaCopias::soltarActivacionDeCaja);
    return true;
}

void RutaCopias::soltarActivacionDeCaja()
{
    if (!m_activacionCaja || debajoDeCajaEnSuMomento(m_activacionCaja))
        return;
    // It waits too for the copies of the keys typed in its moment, as long
    // as a copy may come.
    if (esperaTeclas(m_activacionCaja, m_orden)) {
        QTimer::singleShot(kEnCaminoMs, this, &RutaCopias::soltarActivacionDeCaja);
        return;
    }
    QWindow* caja = std::exchange(m_activacionCaja, nullptr);
    if (!caja->isVisible())
        return;
    QWindowSystemInterfacePrivate::ActivatedWindowEvent evento(caja, m_razonCaja);
    QGuiApplicationPrivate::processWindowSystemEvent(&evento);
}

void RutaCopias::clicPendiente(QAbstractButton* boton)
{
    m_clicPendiente = boton;
    m_clicDesde = m_atajoDesde;
    // What waited for it may go once it clicked (or a box it raised went).
    connect(
        boton, &QAbstractButton::released, this,
        [this] {
            m_clicPendiente = nullptr;
            avisarEnCamino();
            m_programar();
        },
        Qt::SingleShotConnection);
    avisarEnCamino();
}

bool RutaCopias::clicEspera(const QObject* boton) const
{
    if (!m_clicPendiente || boton != m_clicPendiente.data())
        return false;
    const QWindow* ventana = m_clicPendiente->window()->windowHandle();
    return ventana && esperaTeclas(ventana, m_orden);
}

bool RutaCopias::trasClic(const QWindow* ventana, const TeclaTomada& t) const
{
    return ventana && t.x.pulsada && t.evento && esperaClic(ventana) && !Teclas::modificador(t.tecla())
           && (!esCaracter(*t.evento) || t.desde - m_clicDesde >= kPulsacionBotonMs);
}

bool RutaCopias::esperaClic(const QWindow* ventana) const
{
    return m_clicPendiente && m_clicPendiente->isDown() && m_clicPendiente->isVisible()
           && m_clicPendiente->window()->windowHandle() == ventana;
}

void RutaCopias::escribe(const QWindow* ventana)
{
    if (auto* w = qobject_cast<QWidget*>(ventana->focusObject()))
        m_escribeEn.insert(ventana, w);
}

QWidget* RutaCopias::dondeEscribe(const QWindow* ventana) const
{
    const bool alFoco = std::any_of(m_escribeAlFoco.cbegin(), m_escribeAlFoco.cend(),
                                    [ventana](const QPointer<QWindow>& v) { return v.data() == ventana; });
    QWidget* w = alFoco ? nullptr : m_escribeEn.value(ventana);
    if (w && w->isVisible() && w->isEnabled() && w->window()->windowHandle() == ventana)
        return w;
    return qobject_cast<QWidget*>(ventana->focusObject());
}

/// Tells whoever waits for the keys on their way (the reads) until when they
/// are: the copy of a key taken comes within the layer's time-out, or never
/// (a listener kept it); the click his shortcut pressed comes once its press
/// has shown.
void RutaCopias::avisarEnCamino()
{
    qint64 ultima = m_propias.ultimaDesde();
    for (const TeclaTomada& t : std::as_const(m_tomadas))
        ultima = std::max(ultima, t.desde);
    qint64 hasta = ultima < 0 ? 0 : ultima + kEnCaminoMs;
    // The click his shortcut pressed has still to act: what the program
    // raises meanwhile (a reader's box) comes after it, as after his key.
    if (m_clicPendiente && m_clicPendiente->isDown())
        hasta = std::max(hasta, m_clicDesde + kPulsacionBotonMs + kEnCaminoMs);
    if (hasta != m_enCaminoHasta) {
        m_enCaminoHasta = hasta;
        Ocupacion::fijarTeclasEnCamino(hasta);
    }
}

/// Keys given to `ventana` up to `tras` whose copies may still come.
bool RutaCopias::esperaTeclas(const QObject* ventana, quint64 tras) const
{
    const qint64 ahora = Reloj::msTranscurridos();
    return std::any_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const TeclaTomada& t) {
        return t.ventana == ventana && t.orden <= tras && ahora - t.desde < kEnCaminoMs;
    });
}

RutaCopias::Ruta RutaCopias::ruta(const TeclaTomada& t, QWindow* ventana, QEvent::Type tipo) const
{
    using Via = Ruta::Via;
    if (cerradaPorEl(ventana))
        return {Via::Ninguna};
    // A menu a later key's shortcut opened since is none of its: it goes to
    // its window's widget, as it went before (Alt's copy closed the menu
    // Alt+E opened).
    const QWidget* menu = QApplication::activePopupWidget();
    auto* suyo = qobject_cast<QWidget*>(ventana->focusObject());
    const QWidget* modal = cajaArriba();
    auto* donde = qobject_cast<QWidget*>(t.en.data());
    if (t.antesDeAtajo && menu && menu != t.menu && menu->windowHandle() != ventana && suyo && suyo->isVisible()
        && (!modal || suyo->window() == modal))
        return {Via::Widget, suyo};
    // Typed before the box it went to, while his window has the keyboard
    // still: a character lands where he types, as it would have, unless a
    // key he typed before it waits (one of a box gone too) or he asked to
    // close that window: then it waits for his answer. Another box that came
    // since (the one a click still to come as he typed raised) came after
    // it: it goes after that box, in order, as it would have.
    const bool cajaDespues = modal && modal->windowHandle() != ventana && !t.cajas.contains(modal);
    if (t.debajo && QGuiApplication::focusWindow() == t.debajo && tipo == QEvent::KeyPress
        && esCaracter(*t.evento) && !cierraEnCurso(t.debajo) && !m_propias.hayPropias() && !cajaDespues)
        if (auto* escribe = qobject_cast<QWidget*>(t.en ? t.en.data() : t.debajo->focusObject());
            escribe && caracterBajoCaja(escribe))
            return {Via::DondeBajo, escribe, true};
    // Its release follows its press to where he was typing, not to the box:
    // there the key would stay down.
    if (t.debajo && tipo == QEvent::KeyRelease)
        if (auto* pulsada = qobject_cast<QWidget*>(m_pulsadaEn.value(t.x.codigo).data());
            pulsada && pulsada->isVisible() && pulsada->window()->windowHandle() == t.debajo)
            return {Via::DondeBajo, pulsada};
    // A box that came after its key went down holds the keyboard: the key
    // is none of its, and goes after it, in order. A release whose press
    // acted already, nothing of his waiting (a menu's letter that opened a
    // window), has nothing to do after the box: it goes as X gave it, where
    // the box blocks it as Qt blocks it without the layer, and holds none
    // of his later keys.
    const bool soloSuelta = tipo == QEvent::KeyRelease && !m_propias.hayPropias();
    if ((modal && !t.cajas.contains(modal)) || (!modal && m_propias.hayRetenidas())) {
        if (!soloSuelta)
            return {Via::TrasCaja};
        if (ventana->isVisible())
            return {};
    }
    // Typed while his shortcut's click is still to come: a character goes on
    // where he types, a command (Return, Esc, Tab, a shortcut) after that
    // click and its box. So does a character typed once the button's press
    // had shown, when the click came for him: only its copy is late.
    if (tipo == QEvent::KeyPress && trasClic(ventana, t))
        return {Via::TrasClic, dondeEscribe(ventana)};
    // He clicked elsewhere before its copy came: it goes where it went down,
    // and what it does there leaves his caret where he put it. Its release
    // follows it there.
    if (donde && donde != suyo && donde->isVisible() && donde->window()->windowHandle() == ventana)
        return {Via::DondeBajo, donde, tipo == QEvent::KeyPress};
    if (auto* pulsada = qobject_cast<QWidget*>(m_pulsadaEn.value(t.x.codigo).data());
        tipo == QEvent::KeyRelease && pulsada && pulsada != suyo && pulsada->isVisible()
        && pulsada->window()->windowHandle() == ventana)
        return {Via::DondeBajo, pulsada};
    // A window hidden since (the box his key before closed) takes no key: X
    // sends it to the window with the focus now, and while none has it yet,
    // to the one that takes it next; such a release is not kept for it.
    if (!ventana->isVisible()) {
        QWindow* foco = QGuiApplication::focusWindow();
        // One of the windows his close left shown has it, in the moment
        // after his window went: a character was typed for his window, as
        // when X gives it there (tomarAntesDeCaja); its release follows it.
        if (foco && deCaracter(*t.evento) && trasSuCierre(foco))
            return {Via::Ninguna};
        if (foco)
            return {Via::AlFoco, foco};
        return soloSuelta ? Ruta{Via::Ninguna} : Ruta{Via::AlSiguiente};
    }
    return {};
}

void RutaCopias::anotarPulsada(const TeclaTomada& t, const Ruta& r, const QObject* receptor, bool pulsada)
{
    const QObject* donde = qobject_cast<QWidget*>(t.en.data());
    // A key typed before a box lands under it: where it leaves the focus is
    // his doing.
    if (t.debajo && r.via == Ruta::Via::DondeBajo && pulsada)
        escribeAlFoco(t.debajo);
    if (r.anotar)
        m_pulsadaEn.insert(t.x.codigo, r.a);
    if ((receptor != donde && !(r.anotar && receptor == r.a)) || !pulsada)
        m_pulsadaEn.remove(t.x.codigo);
}

QWidget* RutaCopias::caeEn(QWidget* w)
{
    return std::exchange(m_cae, w);
}

CopiaEnCurso RutaCopias::entregando(const QKeyEvent* e, bool porJuzgar, qint64 desde)
{
    const CopiaEnCurso antes{m_copiaPulsada, m_copiaPorJuzgar, m_desdeCopia};
    if (e->type() == QEvent::KeyPress) {
        m_copiaPulsada = e;
        m_desdeCopia = desde;
    }
    if (porJuzgar)
        m_copiaPorJuzgar = e;
    return antes;
}

void RutaCopias::entregada(const CopiaEnCurso& antes)
{
    m_copiaPulsada = antes.pulsada;
    m_copiaPorJuzgar = antes.porJuzgar;
    m_desdeCopia = antes.desde;
}

std::optional<qint64> RutaCopias::desdeCopia(const QKeyEvent* e) const
{
    if (!e || e != m_copiaPulsada)
        return std::nullopt;
    return m_desdeCopia;
}

// A modifier's copy taken for a new press of it would undo what that press
// did (Alt alone); one whose key waited is judged now.
bool RutaCopias::yaJuzgada(const QKeyEvent* e) const
{
    return m_copiaPulsada && m_copiaPulsada != m_copiaPorJuzgar && e->key() == m_copiaPulsada->key();
}

void RutaCopias::reiniciar()
{
    m_tomadas.clear();
    m_propias.reiniciar();
    m_pulsadaEn.clear();
    m_escribeEn.clear();
    m_escribeAlFoco.clear();
    m_sueltaEn.clear();
    m_cajasVistas.clear();
    m_debajoDeLaIda = nullptr;
    m_activacionCaja = nullptr;
    m_clicPendiente = nullptr;
    m_cerradas.clear();
    m_suCierre = {};
    m_cierreDado = {};
    m_bajoCaja.clear();
    m_enCaminoHasta = 0;
}

/// Its keys are followed past the window's end.
void RutaCopias::vigilar(QObject* ventana)
{
    if (m_ventanas.contains(ventana))
        return;
    m_ventanas.insert(ventana);
    connect(ventana, &QObject::destroyed, this, [this, ventana] { perdidas(ventana); });
    auto* v = qobject_cast<QWindow*>(ventana);
    if (!v)
        return;
    // A window of his that hides as his key or click acts (Esc, the
    // question to leave answered) he closed, as by the window manager.
    connect(v, &QWindow::visibleChanged, this, [this, v](bool visible) {
        if (visible)
            return;
        if (m_suyasEnCurso > 0 && ventanaSuya(v))
            m_cerradas.insert(v);
        if (!m_cerradas.contains(v) || !ventanaSuya(v))
            return;
        // The window manager gives the keyboard to one of those it left:
        // one the program opens since is none of them. His moment after it
        // starts at his close's place in X's order, however long it waited
        // for his keys.
        const qint64 ahora = Reloj::msTranscurridos();
        const qint64 en = m_cierreDado.ventana == v ? std::min(m_cierreDado.en, ahora) : ahora;
        m_cierreDado = {};
        m_suCierre = {en, {}, true};
        for (QWindow* otra : QGuiApplication::topLevelWindows())
            if (otra != v && otra->isVisible())
                m_suCierre.debajo.append(otra);
    });
    // The window under a box: once the box is gone, its keys were typed
    // for that window, which is followed as well. A box raised as the
    // keyboard was between windows stands over none for the window system:
    // over the one he was typing in as it showed. A form of the program's,
    // modal as it is, is his window, not a box.
    if (v->modality() == Qt::NonModal || esFormularioModal(v))
        return;
    QWindow* bajo = v->transientParent();
    for (const CajaVista& c : std::as_const(m_cajasVistas))
        if (!bajo && c.caja && c.caja->windowHandle() == v)
            bajo = c.debajo;
    if (bajo) {
        m_bajoCaja.insert(v, bajo);
        vigilar(bajo);
    }
}

bool RutaCopias::enMomentoDeSuCierre() const
{
    return m_suCierre.cerro && Reloj::msTranscurridos() - m_suCierre.en < kSinVerMs;
}

bool RutaCopias::trasSuCierre(const QWindow* ventana) const
{
    return Reloj::msTranscurridos() - m_suCierre.en < kSinVerMs
           && std::any_of(m_suCierre.debajo.cbegin(), m_suCierre.debajo.cend(),
                          [ventana](const QPointer<QWindow>& v) { return v.data() == ventana; });
}

/// A window he types in and leaves himself: neither a box nor a menu. The
/// program opens its forms modal: what they are tells them from a box.
bool RutaCopias::ventanaSuya(const QWindow* v)
{
    return (v->modality() == Qt::NonModal || esFormularioModal(v))
           && (v->type() == Qt::Window || v->type() == Qt::Dialog);
}

/// The layer sends no copy to a window that is gone: the keys it took from
/// it go where X sends keys now, in their order; those of a window he closed
/// go nowhere, and are named to him.
void RutaCopias::perdidas(const QObject* ventana)
{
    m_ventanas.remove(ventana);
    const bool cerradaAntes = m_cerradas.remove(ventana);
    const QPointer<QWindow> bajo = m_bajoCaja.take(ventana);
    QList<TeclaTomada> suyas;
    for (auto t = m_tomadas.begin(); t != m_tomadas.end();) {
        if (t->ventana == ventana) {
            suyas.append(*t);
            t = m_tomadas.erase(t);
        } else {
            ++t;
        }
    }
    // One whose copy would have come by now a listener kept.
    const qint64 ahora = Reloj::msTranscurridos();
    suyas.removeIf([ahora](const TeclaTomada& t) { return ahora - t.desde > kEsperaCopiaMs; });
    // He closed it: what he typed there acts nowhere else, and is named.
    if (cerradaAntes) {
        for (const TeclaTomada& t : std::as_const(suyas))
            m_propias.noActua(t);
        m_propias.cerrada(ventana);
        avisarEnCamino();
        return;
    }
    // Those of a box whose copies came wait for the window under it too.
    m_propias.retenidasDeCajaIda(ventana, bajo);
    if (suyas.isEmpty())
        return;
    m_propias.deVentanaIda(suyas, bajo);
}

} // namespace OrigenTeclas
