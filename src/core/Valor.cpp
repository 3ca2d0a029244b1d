/*
 * Conversions that test for Null before touching the value, then fall back to a plain default
 * instead of failing.
 */
#include "Valor.h"

#include <QDate>

namespace Valor {

QString Texto(const QVariant& v)
{
    if (EsNulo(v))
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

double Numero(const QVariant& v)
{
    if (EsNulo(v))
        return 0.0;
    bool ok = false;
    // Text is parsed with a decimal point: "12.5" gives 12.5, while "12,5" fails and gives 0.
    // `EsNumero` looks at the type alone, so it is false for both.
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

bool EsNumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QVariant NuloSiVacio(const QVariant& v)
{
    if (EsNulo(v))
        return Nulo();
    if ((v.typeId() == QMetaType::QString) && v.toString().isEmpty())
        return Nulo();
    return v;
}

} // namespace Valor
