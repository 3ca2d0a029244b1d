#pragma once

/// What the keys of a keyboard are to the program, whatever widget gets them.
namespace Teclas {

/// True for a modifier or lock key (Qt::Key): Shift, Ctrl, Alt, AltGr, Meta,
/// Super, Hyper, Mode switch, Caps, Num and Scroll Lock. Pressed alone it
/// types nothing: it is none of the clerk's keys.
bool modificador(int tecla);

} // namespace Teclas
