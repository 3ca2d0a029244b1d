#include "EventosCaja.h"

#include "CodePage.h"
#include "CodigosTecla.h"
#include "TeclaTomada.h"
#include "TeclasSostenidas.h"
#include "Ventanas.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

EventosCaja::EventosCaja(QWidget* control) : QObject(control), m_control(control)
{
    TeclasSostenidas::seguir();
    control->installEventFilter(this);
    // A click lands on the line edit inside a date or a code.
    if (qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control))
        if (auto* linea = control->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            linea->installEventFilter(this);
}

void EventosCaja::puestaPorVentana(QWidget* control)
{
    // The focus may be in the line edit of a date or a code.
    for (QWidget* w : {control, control ? control->parentWidget() : nullptr})
        if (auto* e = w ? w->findChild<EventosCaja*>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
            e->m_propia = false;
            return;
        }
}

EventosCaja* EventosCaja::de(QWidget* control)
{
    if (auto* e = control->findChild<EventosCaja*>(QString(), Qt::FindDirectChildrenOnly))
        return e;
    return new EventosCaja(control);
}

void EventosCaja::desactivar(QWidget* ventana)
{
    for (EventosCaja* e : ventana->findChildren<EventosCaja*>())
        e->m_activo = false;
}

bool EventosCaja::ejecutar(const std::function<void()>& fn)
{
    return Ventanas::ejecutar(m_control->window(), fn);
}

void EventosCaja::pasarTecla(const QKeyEvent* tecla)
{
    QWidget* destino = QApplication::focusWidget();
    if (!destino || destino == m_control || m_control->isAncestorOf(destino)
        || destino->window() != m_control->window())
        return;
    // Only a box takes the key on: on a button it would press it.
    if (!qobject_cast<QLineEdit*>(destino) && !qobject_cast<QComboBox*>(destino)
        && !qobject_cast<QAbstractSpinBox*>(destino))
        return;
    // The key it carries, judged as that key: a wedge's second press of a
    // digit comes marked as a repeat pair, and is a new key all the same.
    OrigenTeclas::CopiaTecla copia(*tecla, m_repeticion);
    QApplication::sendEvent(destino, &copia);
}

/// Its window gets the keyboard back with the focus in another box (the
/// window moved it meanwhile): this one is told it left then.
void EventosCaja::sinTeclado()
{
    m_sinTeclado = true;
    if (m_sigueFoco)
        return;
    m_sigueFoco = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
        if (!m_sinTeclado || !ahora || ahora->window() != m_control->window() || ahora == m_control
            || m_control->isAncestorOf(ahora))
            return;
        m_sinTeclado = false;
        QFocusEvent salida(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_control, &salida);
    });
}

bool EventosCaja::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_activo)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_propia = true;
        if (clic)
            ejecutar(clic);
        return false;
    }
    // The wheel changes the value of the date or the code he is in, as his
    // keys do.
    if (event->type() == QEvent::Wheel) {
        const QWidget* foco = QApplication::focusWidget();
        if ((qobject_cast<QAbstractSpinBox*>(m_control) || qobject_cast<QComboBox*>(m_control))
            && (foco == m_control || m_control->isAncestorOf(foco)))
            m_propia = true;
        return false;
    }
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        m_repeticion = TeclasSostenidas::repeticion(ke);
        // A repeat of a key pressed in another box (the focus moved on while
        // it was held, or the key was carried here from the box it went
        // down in) types nothing here.
        if (TeclasSostenidas::repeticionAjena(ke, *m_control))
            return true;
        // A modifier alone and a held key's repeats are none of his keys;
        // Tab, Esc and Enter move or close.
        switch (ke->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            break;
        default:
            if (!m_repeticion && !TeclasSostenidas::modificador(ke))
                m_propia = true;
        }
        const int caracter = CodigosTecla::codigoCaracter(ke);
        // A character pressed here and let go where the box never saw (under
        // a box) is down no longer: the move a full box waits for waits for
        // the keys down now.
        if (!m_repeticion && caracter >= 32)
            m_caracteres.removeIf([this](int tecla) { return !TeclasSostenidas::sigueAbajo(m_pulsadas.value(tecla, 0)); });
        if (llena && caracter >= 32) {
            bool esLlena = false;
            ejecutar([&] { esLlena = llena(caracter); });
            // A held key stops at the full box: its repeats are dropped,
            // and the box moves on at its release.
            if (esLlena && m_repeticion) {
                m_pulsadas.insert(ke->key(), TeclasSostenidas::pulsacion(ke));
                m_caracteres.insert(ke->key());
                return true;
            }
            bool movida = false;
            if (esLlena && avanzarLlena)
                ejecutar([&] { movida = avanzarLlena(); });
            if (movida) {
                pasarTecla(ke);
                return true;
            }
        }
        // A held key's repeats type here too: its release is this box's.
        m_pulsadas.insert(ke->key(), TeclasSostenidas::pulsacion(ke));
        if (caracter >= 32)
            m_caracteres.insert(ke->key());
        const int shift = CodigosTecla::estadoMayusculas(ke->modifiers());
        int codigo = CodigosTecla::codigoTecla(ke);
        if (keyDown && codigo != 0) {
            ejecutar([&] { keyDown(codigo, shift); });
            if (codigo == 0)
                return true;
        }
        const int original = CodigosTecla::codigoCaracter(ke);
        // Tab and Esc move and close; they are no characters of the box.
        if (!keyPress || original == 0 || original == CodigosTecla::vbKeyEscape
            || original == CodigosTecla::vbKeyTab)
            return false;
        int key = original;
        ejecutar([&] { keyPress(key); });
        if (key == 0)
            return true;
        if (key != original) {
            auto* caja = qobject_cast<QLineEdit*>(watched);
            // A combo hands its keys to its line edit.
            if (auto* combo = qobject_cast<QComboBox*>(watched))
                caja = combo->lineEdit();
            if (caja && key >= 32) {
                caja->insert(CodePage::deWindows1252(QByteArray(1, char(key))));
                return true;
            }
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // A key pressed in another box (the Tab that brought the focus here,
        // the key that filled the box before) is no key of this one, nor is
        // a later press of a key that went down here and was let go where
        // the box never saw (under a box). A held key comes with a release
        // before each repeat; only the last one lets it go.
        if (ke->isAutoRepeat())
            return false;
        const quint64 pulsada = m_pulsadas.value(ke->key(), 0);
        const quint64 suya = TeclasSostenidas::pulsacion(ke);
        // Either way the key is up now.
        const bool pulsadaAqui = m_pulsadas.remove(ke->key()) && (pulsada == 0 || suya == 0 || pulsada == suya);
        if (!pulsadaAqui) {
            m_caracteres.remove(ke->key());
            return false;
        }
        if (keyUp) {
            const int codigo = CodigosTecla::codigoTecla(ke);
            const int shift = CodigosTecla::estadoMayusculas(ke->modifiers());
            ejecutar([&] { keyUp(codigo, shift); });
        }
        if (m_caracteres.remove(ke->key()) && m_caracteres.isEmpty() && alSoltar)
            ejecutar(std::exchange(alSoltar, {}));
        return false;
    }
    case QEvent::FocusIn:
        m_sinTeclado = false;
        // The window's own moves say so (puestaPorVentana); leaving the box
        // made it nobody's.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_propia = true;
            break;
        default:
            break;
        }
        if (gotFocus && watched == m_control) {
            m_vueltaConVentana = static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
            ejecutar(gotFocus);
            m_vueltaConVentana = false;
        }
        return false;
    case QEvent::FocusOut: {
        const auto razon = static_cast<QFocusEvent*>(event)->reason();
        if (razon == Qt::ActiveWindowFocusReason && sigueSinTeclado && sigueSinTeclado()) {
            sinTeclado();
            return true;
        }
        // The keys still down are released wherever the focus goes now.
        if (razon != Qt::PopupFocusReason && razon != Qt::ActiveWindowFocusReason) {
            m_pulsadas.clear();
            m_caracteres.clear();
            alSoltar = {};
        }
        // A list the box opened is the box still.
        bool enSuLista = false;
        for (const QWidget* w = QApplication::activePopupWidget(); w && !enSuLista; w = w->parentWidget())
            enSuLista = w == m_control;
        if (razon != Qt::PopupFocusReason && razon != Qt::ActiveWindowFocusReason && !enSuLista)
            m_propia = false;
        // A combo's own list taking the focus is no leaving of the box.
        if (lostFocus && watched == m_control && razon != Qt::PopupFocusReason)
            ejecutar(lostFocus);
        return false;
    }
    default:
        return false;
    }
}
