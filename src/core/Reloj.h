#pragma once

#include <QDate>
#include <QDateTime>

/// The one source of "today" and "now", so tests can set the date.
namespace Reloj {
QDate hoy();
QDateTime ahora();
/// Milliseconds on a steady clock, one the time of day never steps: for
/// how long something has lasted. Stands still while the clock is fixed.
qint64 msTranscurridos();
/// Fixes the clock at `instant` until `liberar` is called.
void fijar(const QDateTime& instant);
/// Moves a fixed clock on by `ms`, the steady clock with it (tests).
void avanzar(qint64 ms);
void liberar();
} // namespace Reloj
