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
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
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
