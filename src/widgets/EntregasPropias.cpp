#include "EntregasPropias.h"

#include "OrigenTeclas.h"
#include "RutaCopias.h"
#include "Teclas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace OrigenTeclas {

namespace {
/// A press that types a character.
bool escribeCaracter(const TeclaTomada& t)
{
    return t.x.pulsada && t.evento && !t.evento->isAutoRepeat() && deCaracter(*t.evento);
}
} // namespace

EntregasPropias::EntregasPropias(std::function<void()> programar) : m_programar(std::move(programar)) {}

/// In X's order: a copy that came late goes before the keys X gave after
/// its key, which a box blocked meanwhile.
void EntregasPropias::retener(const TeclaTomada& t, QObject* ventana, bool conSuTeclado)
{
    const auto despues = std::find_if(m_propias.cbegin(), m_propias.cend(),
                                      [&t](const Propia& p) { return p.t.orden > t.orden; });
    m_propias.insert(despues, {.t = t,
                               .ventana = ventana,
                               .llegada = true,
                               .conSuTeclado = conSuTeclado,
                               .bajo = {},
                               .tecleadaPara = {ventana, t.debajo.data()}});
    m_programar();
}

/// They go where X sends keys now, in their order.
void EntregasPropias::deVentanaIda(const QList<TeclaTomada>& suyas, QObject* bajo)
{
    for (const TeclaTomada& t : suyas)
        m_propias.append(
            {.t = t, .ventana = nullptr, .llegada = false, .bajo = bajo, .tecleadaPara = {bajo, t.debajo.data()}});
    m_programar();
}

bool EntregasPropias::hayRetenidas() const
{
    return std::any_of(m_propias.cbegin(), m_propias.cend(), [](const Propia& p) { return p.llegada; });
}

/// Keys given to `ventana` up to `tras` the program delivers itself still
/// (after a box).
bool EntregasPropias::esperaPropias(const QObject* ventana, quint64 tras) const
{
    return std::any_of(m_propias.cbegin(), m_propias.cend(),
                       [&](const Propia& p) { return p.ventana == ventana && p.t.orden <= tras; });
}

/// A release whose press acted already (Esc's, under the question its press
/// raised) has nothing left to do there.
bool EntregasPropias::porActuar(const QObject* ventana, quint64 tras) const
{
    for (qsizetype i = 0; i < m_propias.size(); ++i) {
        const Propia& p = m_propias.at(i);
        if (p.ventana == ventana && p.t.orden <= tras && (p.t.x.pulsada || pulsadaEspera(i)))
            return true;
    }
    return false;
}

/// The press of the release `i` waits before it still.
bool EntregasPropias::pulsadaEspera(qsizetype i) const
{
    const quint32 codigo = m_propias.at(i).t.x.codigo;
    return std::any_of(m_propias.cbegin(), m_propias.cbegin() + i,
                       [codigo](const Propia& p) { return p.t.x.pulsada && p.t.x.codigo == codigo; });
}

qint64 EntregasPropias::ultimaDesde() const
{
    qint64 ultima = -1;
    for (const Propia& p : m_propias)
        ultima = std::max(ultima, p.t.desde);
    return ultima;
}

bool EntregasPropias::primeraTrasEnCamino(const RutaCopias& ruta) const
{
    const TeclaTomada& t = m_propias.constFirst().t;
    return t.orden > 0 && ruta.esperaTeclas(t.ventana, t.orden - 1);
}

bool EntregasPropias::primeraSinVentana(const RutaCopias& ruta) const
{
    // Typed for the window under the box it went to, he closed that window.
    const Propia& p = m_propias.constFirst();
    if (p.sinVentana || (p.ventana && ruta.cerradaPorEl(p.ventana)) || (p.t.debajo && ruta.cerradaPorEl(p.t.debajo))
        || (p.bajo && ruta.cerradaPorEl(p.bajo)))
        return true;
    // A character of a window gone, with nowhere of its own to go, that would
    // reach a window his close left shown in the moment after it: typed for
    // the window he closed.
    const auto* en = qobject_cast<const QWidget*>(p.t.en.data());
    return !p.ventana && !(en && en->isVisible()) && escribeCaracter(p.t)
           && ruta.trasSuCierre(QGuiApplication::focusWindow());
}

/// Its pointers are cleared by now: what waited for it is told by address,
/// and acts nowhere, as it would not have while the window stood.
void EntregasPropias::cerrada(const QObject* ventana)
{
    for (Propia& p : m_propias)
        if ((p.t.ventana == ventana && p.llegada) || p.tecleadaPara.contains(ventana))
            p.sinVentana = true;
    m_programar();
}

void EntregasPropias::retenidasDeCajaIda(const QObject* caja, QObject* bajo)
{
    if (!bajo)
        return;
    for (Propia& p : m_propias)
        if (p.t.ventana == caja && p.llegada && !p.bajo) {
            p.bajo = bajo;
            p.tecleadaPara.append(bajo);
        }
}

/// A command (Return, Esc, a shortcut) and a repeat name nothing.
void EntregasPropias::noActua(const TeclaTomada& t)
{
    if (escribeCaracter(t))
        m_noEscritas += t.texto();
    m_programar();
}

QString EntregasPropias::tomarNoEscritas()
{
    return std::exchange(m_noEscritas, {});
}

/// Where the first one goes, unless a click still to come there holds it: a
/// key of a window gone acts where X sends keys now, as typed there, after
/// the click his shortcut made there before it (Alt+A's click before his
/// Esc), as the window's own keys wait for it.
QObject* EntregasPropias::destinoPropia(const RutaCopias& ruta) const
{
    QObject* destino = destinoSinEspera();
    const QWindow* ventana = qobject_cast<QWindow*>(destino);
    if (const auto* w = qobject_cast<QWidget*>(destino))
        ventana = w->window()->windowHandle();
    if (ventana && ruta.trasClic(ventana, m_propias.constFirst().t))
        return nullptr;
    return destino;
}

/// The widget it went down in (his click said which; the one in it with the
/// focus now, a grid's editor it opened since), else its window, while they
/// are shown; else where X sends keys now, the window with the focus.
/// Nowhere while a box that came after its key holds the keyboard.
QObject* EntregasPropias::destinoSinEspera() const
{
    const Propia& p = m_propias.constFirst();
    const QWidget* caja = QApplication::activeModalWidget();
    if (caja && !p.t.cajas.contains(caja))
        return nullptr;
    // A character typed before the button's press had shown goes before
    // its click, as when X gives it at once (trasClic holds the later ones),
    // and so does a release, behind its press.
    if (p.ventana && m_espera && m_espera(p.ventana) && p.t.x.pulsada && !escribeCaracter(p.t))
        return nullptr;
    if (p.conSuTeclado && p.ventana && QGuiApplication::focusWindow() != p.ventana.data())
        return nullptr;
    if (auto* w = qobject_cast<QWidget*>(p.t.en.data()); w && w->isVisible()) {
        if (QWidget* dentro = w->window()->focusWidget(); dentro && w->isAncestorOf(dentro))
            return dentro;
        return w;
    }
    if (auto* v = qobject_cast<QWindow*>(p.ventana.data()); v && v->isVisible())
        return v;
    return QGuiApplication::focusWindow();
}

void EntregasPropias::entregarPropia(QObject* receptor, RutaCopias& ruta)
{
    const TeclaTomada t = m_propias.takeFirst().t;
    CopiaTecla e(*t.evento);
    e.setTimestamp(t.x.instante);
    const QEvent* anterior = Teclas::copiaEnEntrega(&e);
    const CopiaEnCurso antes = ruta.entregando(&e, t.porJuzgar, t.desde);
    QCoreApplication::sendEvent(receptor, &e);
    ruta.entregada(antes);
    Teclas::copiaEnEntrega(anterior);
}

} // namespace OrigenTeclas
