#pragma once

#include <Qt>

class QKeyEvent;

/// Keys numbered as the windows' key handlers know them: key-down codes (13
/// Enter, 27 Esc, 33 Page Up, 38 Up, 46 Delete, 48-57 digits, 65-90 letters,
/// 96-105 keypad digits, 112 F1...) and key-press character codes (ANSI).
namespace CodigosTecla {

constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;

/// The key-down code of a key event; 0 for keys without one.
int codigoTecla(const QKeyEvent* event);
/// The character code a key event types (Enter 13, Backspace 8, Esc 27,
/// printable characters by their Windows-1252 code); 0 when it types none.
int codigoCaracter(const QKeyEvent* event);
/// Shift state as the handlers receive it: 1 Shift, 2 Ctrl, 4 Alt.
int estadoMayusculas(Qt::KeyboardModifiers modifiers);
/// The Qt key and text of a character code, to type a replaced character.
Qt::Key teclaQt(int caracter);

} // namespace CodigosTecla
