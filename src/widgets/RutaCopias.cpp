#include "RutaCopias.h"

#include "OrigenTeclas.h"
#include "Ocupacion.h"
#include "Reloj.h"
#include "Teclas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qwindow_p.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace OrigenTeclas {

RutaCopias::RutaCopias(std::function<void()> programar) : m_propias(std::move(programar)) {}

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
    t.orden = ++m_orden;
    t.porJuzgar = x.pulsada && std::exchange(m_atajoPorJuzgar, 0) == x.codigo;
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
    if (!antes && !m_propias.esperaPropias(ventana, m_orden))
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
}

/// He clicks: the keys on their way he gave before it (up to `tras`) went
/// down where the focus of their window is now, before the click moves it.
void RutaCopias::clic(quint64 tras)
{
    for (TeclaTomada& t : m_tomadas)
        if (!t.en && t.orden <= tras)
            if (const auto* ventana = qobject_cast<const QWindow*>(t.ventana))
                t.en = ventana->focusObject();
}

/// The window manager closes `ventana`: the keys X gave it are its own, and
/// a copy the layer hands on late goes to no other window. Known before the
/// close is delivered, since a window may go with it.
void RutaCopias::cierra(QObject* ventana)
{
    m_cerradas.insert(ventana);
    vigilar(ventana);
}

/// A copy for `ventana` goes nowhere: the window manager closed it.
bool RutaCopias::cerradaPorEl(const QObject* ventana) const
{
    const auto* v = qobject_cast<const QWindow*>(ventana);
    return v && m_cerradas.contains(v) && !v->isVisible();
}

/// A copy for a window he closed may come as long as the layer's copies do.
bool RutaCopias::hayEnCamino() const
{
    const qint64 ahora = Reloj::msTranscurridos();
    return std::any_of(m_tomadas.cbegin(), m_tomadas.cend(), [&](const TeclaTomada& t) {
        return ahora - t.desde < (m_cerradas.contains(t.ventana) ? kEsperaCopiaMs : kEnCaminoMs);
    });
}

/// Qt drops a key the window system hands to a window a box blocks, before
/// any filter sees it; X gave it there before the box took the keyboard, so
/// it is his key where he typed it. While his window has the keyboard still,
/// with nothing of his on its way there, it lands at once, before the box
/// takes the keyboard; else after the box, in order. A held key's repeat
/// stays dropped. True when it is taken.
bool RutaCopias::bloqueadaPorCaja(QWindow* ventana, const QKeyEvent& e)
{
    if (!QWindowPrivate::get(ventana)->blockedByModalWindow || e.isAutoRepeat() || QApplication::activePopupWidget())
        return false;
    // What he was typing is kept; a command (Return, Esc, a shortcut) typed
    // before the box is not played under it or after it.
    const QString texto = e.text();
    if (texto.isEmpty() || !texto.front().isPrint()
        || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Where he was typing: what the program did since (the focus put in
    // another box before the box showed) came after his key.
    QWidget* foco = m_ultimaTeclaEn.value(ventana);
    if (!foco || !foco->isVisible())
        foco = qobject_cast<QWidget*>(ventana->focusObject());
    if (!foco)
        return false;
    if (QGuiApplication::focusWindow() == ventana && !esperaTeclas(ventana, m_orden)
        && !m_propias.esperaPropias(ventana, m_orden)) {
        entregarCopia(foco, e);
        return true;
    }
    // The boxes it belongs to are its own; the one blocking it came after.
    QList<QPointer<QWidget>> suyas;
    for (const QPointer<QWidget>& caja : cajasAbiertas())
        for (const QWindow* v = ventana; v; v = v->transientParent())
            if (v == caja->windowHandle())
                suyas.append(caja);
    TeclaTomada t;
    t.x = {e.type() == QEvent::KeyPress, e.nativeScanCode(), quint32(e.timestamp())};
    t.desde = Reloj::msTranscurridos();
    t.ventana = ventana;
    t.evento = std::make_shared<CopiaTecla>(e);
    t.cajas = suyas;
    t.en = foco;
    t.orden = ++m_orden;
    m_propias.retener(t, ventana);
    avisarEnCamino();
    return true;
}

/// Tells whoever waits for the keys on their way (the reads) until when they
/// are: the copy of a key taken comes within the layer's time-out, or never
/// (a listener kept it).
void RutaCopias::avisarEnCamino()
{
    qint64 ultima = m_propias.ultimaDesde();
    for (const TeclaTomada& t : std::as_const(m_tomadas))
        ultima = std::max(ultima, t.desde);
    const qint64 hasta = ultima < 0 ? 0 : ultima + kEnCaminoMs;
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
    const QWidget* modal = QApplication::activeModalWidget();
    auto* donde = qobject_cast<QWidget*>(t.en.data());
    if (t.antesDeAtajo && menu && menu != t.menu && menu->windowHandle() != ventana && suyo && suyo->isVisible()
        && (!modal || suyo->window() == modal))
        return {Via::Widget, suyo};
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
        if (foco)
            return {Via::AlFoco, foco};
        return soloSuelta ? Ruta{Via::Ninguna} : Ruta{Via::AlSiguiente};
    }
    return {};
}

void RutaCopias::anotarPulsada(const TeclaTomada& t, const Ruta& r, const QObject* receptor, bool pulsada)
{
    const QObject* donde = qobject_cast<QWidget*>(t.en.data());
    if (r.anotar)
        m_pulsadaEn.insert(t.x.codigo, r.a);
    if (receptor != donde || !pulsada)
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
    m_ultimaTeclaEn.clear();
    m_cerradas.clear();
    m_enCaminoHasta = 0;
}

/// Its keys are followed past the window's end.
void RutaCopias::vigilar(QObject* ventana)
{
    if (m_ventanas.contains(ventana))
        return;
    m_ventanas.insert(ventana);
    connect(ventana, &QObject::destroyed, this, [this, ventana] { perdidas(ventana); });
}

/// The layer sends no copy to a window that is gone: the keys it took from
/// it go where X sends keys now, in their order; those of a window he closed
/// go nowhere, and are named to him.
void RutaCopias::perdidas(const QObject* ventana)
{
    m_ventanas.remove(ventana);
    const bool cerradaAntes = m_cerradas.remove(ventana);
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
    if (suyas.isEmpty())
        return;
    m_propias.deVentanaIda(suyas);
}

} // namespace OrigenTeclas
