#pragma once

class QKeyEvent;
class QWidget;

/// The keys the clerk holds down, over every window of the program, as the
/// window system delivers them. A held key is one key: X sends each repeat
/// as a release and a press of one time stamp (marked as a repeat only when
/// Qt finds the press already queued), or, to a client that asked for
/// detectable auto-repeat, as a press alone. A press of a key that is still
/// down, or with the time stamp of its last release, is a repeat of it.
/// Keys that did not come through the window system (sent to a widget
/// directly) are known only by their own mark.
namespace TeclasSostenidas {

/// Starts following the keys; idempotent. Needs the application object.
void seguir();

/// True when `tecla` (a press) is a repeat of a key held down.
bool repeticion(const QKeyEvent* tecla);

/// The widget that had the focus when the held key of `tecla` (a repeat)
/// was pressed; null when unknown.
QWidget* pulsadaEn(const QKeyEvent* tecla);

/// From now on `caja`, a box just made, takes no repeat of a key held down
/// before it opened: a key the clerk was holding when it came is no answer
/// of his to it. Keys pressed in it are its own.
void soloSusTeclas(QWidget& caja);

/// True for a modifier or lock key pressed alone (Shift, Ctrl, Alt, AltGr,
/// Meta, Caps Lock...): it types nothing and makes no box the clerk's.
bool modificador(const QKeyEvent* tecla);

} // namespace TeclasSostenidas
