#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

/// The clerk's input as the display server hands it to Qt: through the
/// window system, so that Qt marks each event spontaneous and every
/// application filter sees it as it sees his. Events sent with
/// QApplication::sendEvent lose that mark on the way.
namespace EntradaX {

/// The display server's clock: each event takes the next stamp.
inline ulong& reloj()
{
    static ulong instante = 500000;
    return instante;
}

/// The top-level window that takes a key now: the one holding the focus.
inline QWindow* ventanaDelFoco()
{
    QWidget* foco = QApplication::focusWidget();
    if (!foco)
        return nullptr;
    return foco->window()->windowHandle();
}

/// One key event of `tecla` at `instante` to the window holding the focus,
/// handled before it returns.
inline void tecla(QEvent::Type tipo, int tecla, Qt::KeyboardModifiers modificadores, const QString& texto,
                  bool repeticion, ulong instante)
{
    QWindow* ventana = ventanaDelFoco();
    if (!ventana)
        return;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        ventana, instante, tipo, tecla, modificadores, texto, repeticion);
}

/// A key pressed and let go, the event loop running after each as it does
/// between two events of the display server.
inline void pulsar(Qt::Key codigo, Qt::KeyboardModifiers modificadores = Qt::NoModifier, const QString& texto = {})
{
    tecla(QEvent::KeyPress, codigo, modificadores, texto, false, reloj() += 90);
    QCoreApplication::processEvents();
    tecla(QEvent::KeyRelease, codigo, modificadores, texto, false, reloj() += 90);
    QCoreApplication::processEvents();
}

/// A click of the left button at `punto` of `control`: the pointer moves
/// there, the button goes down and up, the event loop running after each.
inline void clic(QWidget* control, QPoint punto = {})
{
    if (punto.isNull())
        punto = control->rect().center();
    QWindow* ventana = control->window()->windowHandle();
    if (!ventana)
        return;
    const QPointF local = control->mapTo(control->window(), QPointF(punto));
    const QPointF global = control->mapToGlobal(QPointF(punto));
    const auto raton = [&](Qt::MouseButtons estado, Qt::MouseButton boton, QEvent::Type tipo) {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            ventana, reloj() += 60, local, global, estado, boton, tipo);
        QCoreApplication::processEvents();
    };
    raton(Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    raton(Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    raton(Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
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
