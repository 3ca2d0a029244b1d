#include "TextoCuenta.h"

namespace TextoCuenta {

QString conPuntos(const QString& cuenta)
{
    const QChar punto(0x00B7);
    return cuenta.mid(0, 4) + punto + cuenta.mid(4, 4) + punto + cuenta.mid(8, 2) + punto + cuenta.mid(10);
}

QString sinSeparadores(const QString& cuenta)
{
    if (cuenta.isEmpty())
        return QString();
    return cuenta.mid(0, 4) + cuenta.mid(5, 4) + cuenta.mid(10, 2) + cuenta.mid(13);
}

} // namespace TextoCuenta
