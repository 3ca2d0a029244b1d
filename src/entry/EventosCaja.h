#pragma once

#include <QHash>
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
/// moves on first and lands in the next box; a held key's repeats into the
/// full box are dropped. A held key types only in the box it was pressed
/// in: its repeats never reach another box. KeyUp runs only for a key
/// pressed in this box (a held key that repeats here included), at its
/// release.
///
/// What a repeat is, and where its key went down, says the one rule of the
/// window system's keys (TeclasSostenidas). A modifier pressed alone and a
/// repeat make no box the clerk's.
class EventosCaja : public QObject {
    Q_OBJECT
public:
    std::function<void(int& keyCode, int shift)> keyDown;
    std::function<void(int& keyAscii)> keyPress;
    std::function<void(int keyCode, int shift)> keyUp;
    std::function<void()> gotFocus;
    std::function<void()> lostFocus;
    /// A mouse button pressed on the box (or on the line edit inside it).
    std::function<void()> clic;
    /// Whether the box is full for a character key typed now. Runs before
    /// KeyDown; a repeat of a held key into a full box is dropped.
    std::function<bool(int keyAscii)> llena;
    /// A character key typed while the box is full: answers true when the
    /// box has moved the focus on, and the key then goes to the box that
    /// has the focus, never to this one.
    std::function<bool()> avanzarLlena;
    /// Runs once, at the release of the last character key still down in
    /// the box; dropped when the box loses the focus.
    std::function<void()> alSoltar;
    /// Asked as its window loses the keyboard (a box shows, he goes to
    /// another program) with the focus in the box: true keeps what he is
    /// typing there as it is, for when the keyboard comes back. The box is
    /// then not told it lost the focus (a date would close the part he
    /// types in), and LostFocus does not run; it is, should the keyboard
    /// come back with the focus in another box.
    std::function<bool()> sigueSinTeclado;

    /// True while GotFocus runs for the focus coming back with its window
    /// (a box of the program's gone, he back from another program): what
    /// the box showed, its selection too, is as the window left it.
    bool vueltaConVentana() const { return m_vueltaConVentana; }
    /// True while the key being handled is a repeat of a held key.
    bool repeticion() const { return m_repeticion; }
    /// True while a character key pressed in this box is still down.
    bool caracterPulsado() const { return !m_caracteres.isEmpty(); }
    /// True while the box is the clerk's: he went into it himself (a click,
    /// his Tab), typed in it or turned the wheel in it since it took the
    /// focus. A box the window put him in is not his until he does one.
    bool propia() const { return m_propia; }
    /// The window has just put the focus in `control`: it is not the
    /// clerk's box yet.
    static void puestaPorVentana(QWidget* control);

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
    void sinTeclado();

    QWidget* m_control;
    bool m_activo = true;
    /// Keys pressed in this box and not released yet, each with its press
    /// (TeclasSostenidas::pulsacion); those that type.
    QHash<int, quint64> m_pulsadas;
    QSet<int> m_caracteres;
    bool m_repeticion = false;
    bool m_propia = false;
    bool m_vueltaConVentana = false;
    /// Its window lost the keyboard and the box was not told (sigueSinTeclado).
    bool m_sinTeclado = false;
    QMetaObject::Connection m_sigueFoco;
};
