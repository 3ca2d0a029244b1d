#pragma once

class QKeyEvent;
class QWidget;

/// A window's own key-down handler, wired to the shared Esc handler
/// (Globals::TeclaEscape: the key counts as activity, Esc closes the window).
namespace TeclasVentana {

/// Call from the window's keyPressEvent. Without key preview a key pressed
/// while one of the window's controls holds the focus is the control's: it
/// never reaches the handler, and Esc then does not close the window. True
/// when the key was taken (the window's default handling must not run).
bool teclaVentana(QWidget* ventana, QKeyEvent* evento, bool vistaPrevia);

} // namespace TeclasVentana
