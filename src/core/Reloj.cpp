#include "Reloj.h"

namespace {
QDateTime& fixed()
{
    static QDateTime instant;
    return instant;
}
} // namespace

namespace Reloj {
QDate hoy() { return ahora().date(); }
QDateTime ahora() { return fixed().isValid() ? fixed() : QDateTime::currentDateTime(); }
void fijar(const QDateTime& instant) { fixed() = instant; }
void liberar() { fixed() = QDateTime(); }
} // namespace Reloj
