#pragma once

#include <QtGlobal>

class QEvent;

/// What the keys of a keyboard are to the program, whatever widget gets them.
namespace Teclas {

/// True for a modifier or lock key (Qt::Key): Shift, Ctrl, Alt, AltGr, Meta,
/// Super, Hyper, Mode switch, Caps, Num and Scroll Lock. Pressed alone it
/// types nothing: it is none of the clerk's keys.
bool modificador(int tecla);

/// True when `evento` came from the window system: as it delivered it
/// (spontaneous), or as the copy of one of its keys that the desktop's
/// accessibility layer delivers later (not spontaneous, told apart by the
/// widgets' OrigenTeclas while it is delivered). What the program sends
/// itself is not.
bool delSistema(const QEvent* evento);

/// Names `copia` as the copy of a window-system key being delivered now
/// (null: none) and returns the one named before, to be named again once
/// this delivery ends.
const QEvent* copiaEnEntrega(const QEvent* copia);

/// Names `original` as a key of the window system that the accessibility
/// layer takes from its window as it is delivered now, to deliver its copy
/// later (null: none); returns the one named before. Until its copy comes
/// it is not delivered: it is no key of the window system's yet.
const QEvent* tomadaEnEntrega(const QEvent* original);

/// True for the key the accessibility layer takes now (see above): whoever
/// follows the keys waits for its copy.
bool tomadaPorLaCapa(const QEvent* evento);

/// When the key of `evento`, being delivered now, went down, on the
/// program's steady clock (Reloj): the copy of a key the layer held comes
/// after its key went down. Told by whoever follows the keys; without one,
/// now.
qint64 pulsadaEn(const QEvent* evento);
/// Who tells when a key went down (null: no one).
using PulsadaEn = qint64 (*)(const QEvent* evento);
void fijarPulsadaEn(PulsadaEn cuando);

} // namespace Teclas
