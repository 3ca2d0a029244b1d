/*
 * While a valid instant is held, it stands in for the system clock, and the steady count freezes
 * with it. An invalid one hands both readings back.
 */
#include "Reloj.h"

#include <QElapsedTimer>

namespace {
QDateTime& fixed()
{
    static QDateTime instant;
    return instant;
}
/// The steady clock's reading while the clock is fixed.
qint64& transcurridosFijos()
{
    static qint64 ms = 0;
    return ms;
}
} // namespace

namespace Reloj {
QDate hoy() { return ahora().date(); }
QDateTime ahora() { return fixed().isValid() ? fixed() : QDateTime::currentDateTime(); }
qint64 msTranscurridos()
{
    if (fixed().isValid())
        return transcurridosFijos();
    static QElapsedTimer desdeElArranque;
    if (!desdeElArranque.isValid())
        desdeElArranque.start();
    return desdeElArranque.elapsed();
}
void fijar(const QDateTime& instant) { fixed() = instant; }
void avanzar(qint64 ms)
{
    // Starts from `ahora()`, so a free clock ends up fixed at the present plus `ms`.
    fixed() = ahora().addMSecs(ms);
    transcurridosFijos() += ms;
}
void liberar() { fixed() = QDateTime(); }
} // namespace Reloj
