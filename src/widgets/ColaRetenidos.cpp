#include "ColaRetenidos.h"

#include "OrigenTeclas.h"
#include "Reloj.h"
#include "RutaCopias.h"
#include "TeclaTomada.h"
#include "Teclas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtCore/private/qcoreapplication_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <utility>

namespace OrigenTeclas {

/// The window system's event `e` for `ventana` (his pointer, the window
/// manager's close) waits, while the layer still holds keys he gave that
/// window before it (or such events wait already): a click into another box
/// would leave theirs before they land there, and what leaving it does (a
/// format, a number padded) would come between his keys; a close would judge
/// and store the window without them. True when it waits.
bool ColaRetenidos::retenerDelSistema(QWindow* ventana, const QEvent* e)
{
    // What waited before it and may go now goes first (a box his held click
    // opened runs its loop inside that click).
    soltar();
    // A click or the wheel once the box is gone: the window system gave him
    // the pointer, so what waited for the keyboard to come back goes.
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::Close && !QApplication::activeModalWidget()) {
        const bool volvio =
            std::any_of(m_retenidos.cbegin(), m_retenidos.cend(), [](const Retenido& r) { return r.trasCaja; });
        for (Retenido& r : m_retenidos)
            r.trasCaja = false;
        if (volvio)
            soltar();
    }
    // What waits for a box to go holds none of the box's own; a key of his
    // the program delivers itself once a box goes holds what came after it
    // for its window.
    const QWidget* caja = QApplication::activeModalWidget();
    const bool propiasDelante = m_ruta.propias().porActuar(ventana, m_ruta.orden())
                                && !(caja && caja->windowHandle() == ventana);
    if (!m_ruta.esperaTeclas(ventana, m_ruta.orden()) && !propiasDelante) {
        const Juicio juicio = juzgarCajas(false);
        notarCajas(juicio);
        if (juicio.primero == m_retenidos.size())
            return false;
    }
    // A listener that keeps a key holds his pointer no longer than the
    // reads wait for it: it goes as their bound passes (teclasLlegadas).
    Retenido r{ventana, std::shared_ptr<QEvent>(e->clone()), std::nullopt, m_ruta.orden(), cajasAbiertas()};
    r.dado = Reloj::msTranscurridos();
    m_retenidos.append(r);
    return true;
}

/// The window system gives the keyboard to `ventana` (null: another program)
/// while keys he typed into the window that has it are on their way: leaving
/// it now would judge what he typed there (an amount formatted) without them.
/// It waits behind them, as X gave them. A box the program raises and a menu
/// are the program's own doing, in its own order; a window hidden took its
/// keys already. A change that comes while an earlier one waits waits
/// behind it, even one back to the window that has the keyboard now: the
/// one held would undo it. True when it waits.
bool ColaRetenidos::retenerActivacion(QWindow* ventana, Qt::FocusReason razon)
{
    if (m_activando)
        return false;
    // A form of the program's is his window, modal as it is: no box.
    const bool caja = ventana && ventana->modality() != Qt::NonModal && !esFormularioModal(ventana);
    if (caja || (ventana && ventana->type() == Qt::Popup))
        return false;
    soltar();
    const bool otraDelante = std::any_of(m_retenidos.cbegin(), m_retenidos.cend(),
                                         [](const Retenido& r) { return r.activacion.has_value(); });
    QWindow* deja = QGuiApplication::focusWindow();
    if (!otraDelante && (!deja || deja == ventana || !deja->isVisible()))
        return false;
    const bool delante = otraDelante || std::any_of(m_retenidos.cbegin(), m_retenidos.cend(),
                                                    [](const Retenido& r) { return r.ventana != nullptr; });
    if (!delante && !m_ruta.esperaTeclas(deja, m_ruta.orden()) && !m_ruta.propias().porActuar(deja, m_ruta.orden()))
        return false;
    m_retenidos.append(
        {deja, nullptr, Activacion{ventana, ventana == nullptr, razon}, m_ruta.orden(), cajasAbiertas()});
    return true;
}

/// The events that waited, in order, once the copies of the keys before
/// each came (or their time passed). One that came before a box up now was
/// his before that box: it waits for the box to go, as the keys before it
/// do, and the box's own go past it.
void ColaRetenidos::soltar()
{
    for (;;) {
        const Juicio juicio = juzgarCajas(true);
        notarCajas(juicio);
        const qsizetype i = juicio.primero;
        if (i == m_retenidos.size())
            return;
        const Retenido& p = m_retenidos.at(i);
        if (p.ventana && (m_ruta.esperaTeclas(p.ventana, p.tras) || m_ruta.propias().porActuar(p.ventana, p.tras)))
            return;
        devolver(m_retenidos.takeAt(i));
    }
}

/// The box `caja` is up: his pointer held before it came waits for it.
void ColaRetenidos::cajaVista(QWidget* caja)
{
    for (Retenido& q : m_retenidos)
        if (!q.cajas.contains(caja)) {
            q.trasCaja = true;
            q.cajaIda = -1;
        }
}

/// A box that came after `r` holds the keyboard, or it went and its window
/// has not the keyboard back yet: there his click would change the focus
/// unseen, and what leaving a box does would not happen.
ColaRetenidos::Caja ColaRetenidos::anteCaja(const Retenido& r, const QWidget* modal) const
{
    if (modal && !r.cajas.contains(modal))
        return Caja::Nueva;
    if (!r.trasCaja || !r.ventana || !r.ventana->isVisible() || QGuiApplication::focusWindow() == r.ventana)
        return Caja::Ninguna;
    return Caja::Ida;
}

/// The window system gives the keyboard back at once; one that does not is
/// not waited for longer than a key on its way.
bool ColaRetenidos::esperaCaja(const Retenido& r, Caja caja, qint64 ahora)
{
    return caja == Caja::Nueva || (caja == Caja::Ida && (r.cajaIda < 0 || ahora - r.cajaIda < kEnCaminoMs));
}

/// Notes what `anteCaja` found: a box seen, or the clock started for those
/// whose box went.
void ColaRetenidos::notarCaja(const Retenido& r, Caja caja, QWidget* modal, qint64 ahora)
{
    if (caja == Caja::Nueva) {
        cajaVista(modal);
    } else if (caja == Caja::Ida && r.cajaIda < 0) {
        for (Retenido& q : m_retenidos)
            if (q.trasCaja && q.cajaIda < 0)
                q.cajaIda = ahora;
        QTimer::singleShot(kEnCaminoMs + 1, this, &ColaRetenidos::soltar);
    }
}

/// The first held event no box holds back (with `sinVentanaVa`, one whose
/// window is gone goes at once; the size when there is none), and what a
/// box does to each up to it. Changes nothing: notarCajas notes it.
ColaRetenidos::Juicio ColaRetenidos::juzgarCajas(bool sinVentanaVa) const
{
    const QWidget* modal = QApplication::activeModalWidget();
    const qint64 ahora = Reloj::msTranscurridos();
    Juicio juicio;
    for (; juicio.primero < m_retenidos.size(); ++juicio.primero) {
        const Retenido& r = m_retenidos.at(juicio.primero);
        if (sinVentanaVa && !r.ventana)
            break;
        juicio.cajas.append(anteCaja(r, modal));
        if (!esperaCaja(r, juicio.cajas.constLast(), ahora))
            break;
    }
    return juicio;
}

/// Notes what `juicio` found for each event judged: a box seen, or the clock
/// started for those whose box went.
void ColaRetenidos::notarCajas(const Juicio& juicio)
{
    QWidget* modal = QApplication::activeModalWidget();
    const qint64 ahora = Reloj::msTranscurridos();
    for (qsizetype j = 0; j < juicio.cajas.size(); ++j)
        notarCaja(m_retenidos.at(j), juicio.cajas.at(j), modal, ahora);
}

void ColaRetenidos::devolver(const Retenido& retenido)
{
    if (retenido.activacion) {
        // The keyboard is where the window system's change put it, in X's
        // order: what waited for it to come back after a box waits no
        // longer (a change back behind the change away would wait for
        // itself).
        if (activar(*retenido.activacion) && !QApplication::activeModalWidget())
            for (Retenido& r : m_retenidos)
                r.trasCaja = false;
        return;
    }
    // A window a box blocks or closed takes none, as the window system gives
    // it none.
    if (!retenido.ventana || !retenido.ventana->isVisible() || bloqueada(retenido.ventana))
        return;
    if (retenido.evento->type() == QEvent::MouseButtonPress)
        m_ruta.clic(retenido.tras);
    // It is his, as the window system gave it.
    const QEvent* anterior = Teclas::copiaEnEntrega(retenido.evento.get());
    const bool cierre = retenido.evento->type() == QEvent::Close;
    const QObject* ventana = retenido.ventana;
    if (cierre)
        m_ruta.cierra(retenido.ventana, retenido.dado);
    comoDelSistema(retenido.ventana, retenido.evento.get());
    Teclas::copiaEnEntrega(anterior);
    if (cierre && retenido.ventana && retenido.ventana->isVisible())
        m_ruta.noCerro(ventana);
    if (cierre)
        m_ruta.olvidarCierreDado();
}

/// Qt acts on an activation held, as the window system handed it over;
/// false when its window is gone or blocked, and it does not.
bool ColaRetenidos::activar(const Activacion& a)
{
    if (!a.aOtroPrograma && (!a.ventana || bloqueada(a.ventana)))
        return false;
    QWindowSystemInterfacePrivate::ActivatedWindowEvent evento(a.ventana, a.razon);
    const bool antes = std::exchange(m_activando, true);
    QGuiApplicationPrivate::processWindowSystemEvent(&evento);
    m_activando = antes;
    return true;
}

/// Delivers `e`, held, with the mark the window system gave it: only a
/// spontaneous wheel a widget does not take passes on to its parent (a
/// label's to its scroll area). Nothing holds it again.
void ColaRetenidos::comoDelSistema(QObject* receptor, QEvent* e)
{
    QCoreApplicationPrivate::setEventSpontaneous(e, true);
    const QEvent* antes = std::exchange(m_soltado, e);
    // sendEvent would take the mark away.
    QCoreApplication::instance()->notify(receptor, e);
    m_soltado = antes;
}

} // namespace OrigenTeclas
