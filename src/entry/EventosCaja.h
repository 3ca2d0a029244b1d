#pragma once

#include <QObject>
#include <QSet>

#include <functional>

class QKeyEvent;
class QWidget;

/// The key and focus events of one control as the entry window's handlers
/// take them: KeyDown (code by reference, 0 swallows the key), KeyPress
/// (character code by reference, 0 swallows it, another code types that
/// character instead), KeyUp, GotFocus and LostFocus. Each handler runs
/// through the window's failure guard. Owned by the control. A box that
/// moves on when full also says so (`llena`): a key typed into it then
/// moves on first and lands in the next box. KeyUp runs only for a key
/// pressed in this box (a held key that repeats here included), at its
/// last release.
class EventosCaja : public QObject {
    Q_OBJECT
public:
    std::function<void(int& keyCode, int shift)> keyDown;
    std::function<void(int& keyAscii)> keyPress;
    std::function<void(int keyCode, int shift)> keyUp;
    std::function<void()> gotFocus;
    std::function<void()> lostFocus;
    /// A character key typed while the box is full: answers true when the
    /// box has moved the focus on, and the key then goes to the box that
    /// has the focus, never to this one. Runs before KeyDown.
    std::function<bool(int keyAscii)> llena;

    /// The events of `control` (a combo's keys reach it before its line edit).
    static EventosCaja* de(QWidget* control);
    /// Stops every handler of the controls of `ventana`: a window being
    /// destroyed still sends its boxes focus events.
    static void desactivar(QWidget* ventana);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EventosCaja(QWidget* control);
    bool ejecutar(const std::function<void()>& fn);
    void pasarTecla(const QKeyEvent* tecla);

    QWidget* m_control;
    bool m_activo = true;
    /// Keys pressed in this box and not released yet.
    QSet<int> m_pulsadas;
};
