#pragma once

#include <QDate>
#include <QDateTime>

/// The one source of "today" and "now", so tests can set the date.
namespace Reloj {
QDate hoy();
QDateTime ahora();
/// Fixes the clock at `instant` until `liberar` is called.
void fijar(const QDateTime& instant);
void liberar();
} // namespace Reloj
