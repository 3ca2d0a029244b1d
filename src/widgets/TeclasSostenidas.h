#pragma once

#include <QtGlobal>

class QKeyEvent;
class QWidget;

/// The keys the clerk holds down, as the widgets see them. Which press is a
/// repeat of a held key, and where that key went down, is the one rule of
/// the window system's keys (Pulsaciones). Keys that did not come through
/// the window system (sent to a widget directly) are known only by their
/// own mark.
namespace TeclasSostenidas {

/// Starts following the keys; idempotent. Needs the application object.
void seguir();

/// True when `tecla` (a press) is a repeat of a key held down.
bool repeticion(const QKeyEvent* tecla);

/// The widget that had the focus when the held key of `tecla` (a repeat)
/// was pressed; null when it is not known or has gone.
QWidget* pulsadaEn(const QKeyEvent* tecla);

/// Which press of its key `tecla` (a press, a repeat or a release) belongs
/// to: a press and the release that lets it go answer the same, a later
/// press of the key another. 0 when the window system's press of it is not
/// known (a key the program sent): it is told apart by its key alone.
quint64 pulsacion(const QKeyEvent* tecla);

/// True while the press `pulsacion` answered is held still (its release lost
/// under a box ends it too); true when that press is not known (0).
bool sigueAbajo(quint64 pulsacion);

/// True when `tecla` is a repeat of a key that did not go down in `caja`
/// (or a widget inside it): pressed in another one, with the focus
/// nowhere, in a widget gone since, before a box took the keyboard, or
/// where the program never saw. Such a repeat types nothing in `caja`.
bool repeticionAjena(const QKeyEvent* tecla, const QWidget& caja);

/// From now on `caja`, a box or window just made, takes no repeat of a key
/// held down before it opened: a key the clerk was holding when it came is
/// no answer of his to it. Keys pressed in it are its own.
void soloSusTeclas(QWidget& caja);

/// True for a modifier or lock key pressed alone (Shift, Ctrl, Alt, AltGr,
/// Meta, Caps Lock...): it types nothing and makes no box the clerk's.
bool modificador(const QKeyEvent* tecla);

} // namespace TeclasSostenidas
