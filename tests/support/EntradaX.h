#pragma once

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

/// The clerk's input as the display server hands it to Qt: through the
/// window system, so that Qt marks each event spontaneous and every
/// application filter sees it as it sees his. Events sent with
/// QApplication::sendEvent lose that mark on the way.
namespace EntradaX {

/// X's own auto-repeat, which the platform here keeps: the first repeat of a
/// held key this long after its press, then one every interval.
inline constexpr ulong kRetardoRepeticionMs = 660;
inline constexpr ulong kIntervaloRepeticionMs = 40;

/// The display server's clock: each event takes the next stamp.
inline ulong& reloj()
{
    static ulong instante = 500000;
    return instante;
}

/// The text X gives a key that types no character of its own ("\r" for
/// Return): none for a key that has none (an arrow, a modifier).
inline QString textoX(int tecla)
{
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    default:
        return {};
    }
}

/// X's key symbol of a key typing `texto`, which Qt hands on as the event's
/// native virtual key (0 for one this list lacks).
inline quint32 simboloX(int tecla, const QString& texto = {})
{
    switch (tecla) {
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backtab:
        return 0xfe20;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Shift:
        return 0xffe1;
    case Qt::Key_Control:
        return 0xffe3;
    case Qt::Key_Alt:
        return 0xffe9;
    default:
        break;
    }
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F12)
        return quint32(0xffbe + tecla - Qt::Key_F1);
    // A Latin-1 character's symbol is its code, as typed (with Shift or not).
    if (texto.size() == 1 && texto.at(0).unicode() >= 0x20 && texto.at(0).unicode() <= 0xff)
        return texto.at(0).unicode();
    return 0;
}

/// The top-level window that takes a key now: the one holding the focus.
inline QWindow* ventanaDelFoco()
{
    QWidget* foco = QApplication::focusWidget();
    if (!foco)
        return nullptr;
    return foco->window()->windowHandle();
}

/// The window X gives the keys to: the one with the focus or, when the
/// window that had it closed, one still shown, which the window manager
/// gives the keyboard to (here the last made). Null when none is shown: the
/// keys go to another program, and this one is told it lost the keyboard.
inline QWindow* ventanaConTeclado()
{
    QWindow* foco = QGuiApplication::focusWindow();
    if (foco && foco->isVisible())
        return foco;
    const QWindowList ventanas = QGuiApplication::topLevelWindows();
    for (auto v = ventanas.crbegin(); v != ventanas.crend(); ++v) {
        QWindow* ventana = *v;
        if (!ventana->isVisible() || ventana->type() == Qt::ToolTip || ventana->type() == Qt::Popup)
            continue;
        ventana->requestActivate();
        QCoreApplication::processEvents();
        return ventana;
    }
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
    return nullptr;
}

/// One key event to `ventana` as the platform hands X's over: queued to the
/// window system's events and taken from there (so that what watches them
/// sees it, whether or not a window gets it), handled before it returns.
inline void teclaA(QWindow* ventana, QEvent::Type tipo, int tecla, Qt::KeyboardModifiers modificadores,
                   const QString& texto, bool repeticion, ulong instante)
{
    // X's key symbol goes with it; no key code: that is for keys whose X
    // event the program saw first (TeclasX).
    QWindowSystemInterface::handleExtendedKeyEvent(ventana, instante, tipo, tecla, modificadores, 0,
                                                   simboloX(tecla, texto), 0, texto, repeticion);
    QWindowSystemInterface::flushWindowSystemEvents();
}

/// One key event of `tecla` at `instante` to the window holding the focus,
/// handled before it returns.
inline void tecla(QEvent::Type tipo, int tecla, Qt::KeyboardModifiers modificadores, const QString& texto,
                  bool repeticion, ulong instante)
{
    QWindow* ventana = ventanaDelFoco();
    if (!ventana)
        return;
    teclaA(ventana, tipo, tecla, modificadores, texto, repeticion, instante);
}

/// A key pressed and let go, the event loop running after each as it does
/// between two events of the display server. Without `texto`, the text X
/// gives that key.
inline void pulsar(Qt::Key codigo, Qt::KeyboardModifiers modificadores = Qt::NoModifier, QString texto = {})
{
    if (texto.isEmpty())
        texto = textoX(codigo);
    tecla(QEvent::KeyPress, codigo, modificadores, texto, false, reloj() += 90);
    QCoreApplication::processEvents();
    tecla(QEvent::KeyRelease, codigo, modificadores, texto, false, reloj() += 90);
    QCoreApplication::processEvents();
}

/// The window manager's close of `control`'s window (its title bar's X,
/// Alt+F4), as the window system hands it to Qt, handled before it returns.
inline void cerrar(QWidget* control)
{
    QWindow* ventana = control->window()->windowHandle();
    if (!ventana)
        return;
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(ventana);
    QCoreApplication::processEvents();
}

/// Time the clerk lets pass between two gestures: two clicks in one place
/// are two clicks, not a double click.
inline void pausa(ulong ms = 700) { reloj() += ms; }

/// The pointer as the display server keeps it: its place on the screen, the
/// window under it (the one a button went down in, while it is held) and
/// the buttons held.
struct Puntero {
    QPointF global{-5000, -5000};
    QPointer<QWindow> ventana;
    Qt::MouseButtons botones;
};
inline Puntero& puntero()
{
    static Puntero p;
    return p;
}

/// One pointer event at the pointer's place to the window under it, handled
/// before it returns.
inline void raton(QEvent::Type tipo, Qt::MouseButton boton = Qt::NoButton, ulong paso = 15)
{
    Puntero& p = puntero();
    if (!p.ventana)
        return;
    const QPointF local = p.ventana->mapFromGlobal(p.global.toPoint());
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        p.ventana, reloj() += paso, local, p.global, p.botones, boton, tipo);
    QCoreApplication::processEvents();
}

/// The pointer brought to `punto` of `control` (its middle when null):
/// straight there, or gliding over the window in `pasos` moves, as the hand
/// brings it. There it rests: a query of the pointer answers that place.
inline void mover(QWidget* control, QPoint punto = {}, int pasos = 1)
{
    // He aims at the window as it shows: what it laid out meanwhile is done,
    // and may have closed it under his hand.
    const QPointer<QWidget> apuntado(control);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!apuntado)
        return;
    if (punto.isNull())
        punto = control->rect().center();
    QWindow* ventana = control->window()->windowHandle();
    if (!ventana)
        return;
    Puntero& p = puntero();
    const QPointF destino = control->mapToGlobal(QPointF(punto));
    // A glide starts at the window's edge unless the pointer is already over it.
    const QPointF desde = p.ventana == ventana && !p.botones
                              ? p.global
                              : QPointF(ventana->mapToGlobal(QPoint(1, ventana->mapFromGlobal(destino.toPoint()).y())));
    if (!p.botones)
        p.ventana = ventana;
    for (int i = 1; i <= pasos; ++i) {
        p.global = desde + (destino - desde) * i / pasos;
        raton(QEvent::MouseMove);
    }
    p.global = destino;
    if (!p.botones)
        QCursor::setPos(destino.toPoint());
    QCoreApplication::processEvents();
}

/// The left button pressed where the pointer is.
inline void pulsarBoton()
{
    puntero().botones |= Qt::LeftButton;
    raton(QEvent::MouseButtonPress, Qt::LeftButton, 60);
}

/// The left button let go, when held: X sends its release to the window it
/// went down in, whatever opened since.
inline void soltarBoton()
{
    Puntero& p = puntero();
    if (!(p.botones & Qt::LeftButton))
        return;
    p.botones &= ~Qt::LeftButton;
    raton(QEvent::MouseButtonRelease, Qt::LeftButton, 60);
}

/// A click of the left button at `punto` of `control`: the pointer moves
/// there, the button goes down and up, the event loop running after each.
inline void clic(QWidget* control, QPoint punto = {})
{
    pausa();
    mover(control, punto);
    pulsarBoton();
    soltarBoton();
}

/// A double click at `punto` of `control`, its last release still to come
/// (soltarBoton): the window may open what it opens on the second press.
inline void dobleClicSinSoltar(QWidget* control, QPoint punto = {})
{
    pausa();
    mover(control, punto);
    pulsarBoton();
    soltarBoton();
    pulsarBoton();
}

/// The window system tells the pointer's place again, unmoved: as a window
/// over it goes or the window under it changes.
inline void repetirLugar()
{
    if (puntero().ventana && !puntero().botones)
        raton(QEvent::MouseMove);
}

/// `pasos` notches of the wheel where the pointer is (positive: upwards).
inline void ruedaAqui(int pasos)
{
    Puntero& p = puntero();
    if (!p.ventana)
        return;
    const QPointF local = p.ventana->mapFromGlobal(p.global.toPoint());
    QWindowSystemInterface::handleWheelEvent(p.ventana, reloj() += 60, local, p.global, QPoint(),
                                             QPoint(0, 120 * pasos));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

/// The pointer taken away from every window.
inline void fuera()
{
    Puntero& p = puntero();
    p.botones = {};
    p.ventana = nullptr;
    p.global = QPointF(-5000, -5000);
}

/// One notch of the wheel (upwards when `arriba`) over the middle of
/// `control`.
inline void rueda(QWidget* control, bool arriba = true)
{
    QWindow* ventana = control->window()->windowHandle();
    if (!ventana)
        return;
    const QPointF centro = QRectF(control->rect()).center();
    QWindowSystemInterface::handleWheelEvent(ventana, reloj() += 60, control->mapTo(control->window(), centro),
                                             control->mapToGlobal(centro), QPoint(), QPoint(0, arriba ? 120 : -120));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

} // namespace EntradaX
