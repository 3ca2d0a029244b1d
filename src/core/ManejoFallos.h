#pragma once

#include <functional>

class Failure;
class QWidget;

/// The edge of an event: what runs a window's handler, a reader delivery or
/// any other work started by the event loop, so that nothing escapes into
/// the loop (which would end the program and drop whatever waits behind).
namespace ManejoFallos {

/// The box that shows a failure nobody handled: its description, OK button,
/// the application's title.
void mostrar(const Failure& fallo, QWidget* parent = nullptr);

/// Runs `fn`. A failure (or any other exception) leaving it is shown with
/// `mostrar`; a SalidaPrograma stops the event loops for main to end the
/// run. True when `fn` ran to its end.
bool ejecutar(const std::function<void()>& fn, QWidget* parent = nullptr) noexcept;

/// The same for what has already been caught (the application's backstop):
/// call it inside a catch block.
void tratarActual(QWidget* parent = nullptr) noexcept;

/// What runs before the error box; the application object installs the
/// restoring of the normal mouse pointer (a long operation that failed must
/// not leave the hourglass on).
void fijarAntesDelAviso(std::function<void()> fn);

} // namespace ManejoFallos
