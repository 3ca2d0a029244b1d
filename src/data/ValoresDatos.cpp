#include "ValoresDatos.h"
#include "Valor.h"

#include "CDatosBase.h"
#include "Failure.h"
#include "TextoNumerico.h"

#include <cmath>

namespace ValoresDatos {
namespace {
[[noreturn]] void noCoinciden(const char* fuente)
{
    throw Failure(ErrNum::TypeMismatch, QString::fromUtf8(fuente), QStringLiteral("No coinciden los tipos"));
}

using Valor::EsNumero;
} // namespace

bool vacio(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return true;
    return valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty();
}

QVariant clave(const QVariant& valor, const char* fuente)
{
    if (vacio(valor))
        return QVariant();
    if (EsNumero(valor)) {
        const double d = valor.toDouble();
        if (!std::isfinite(d) || d != std::floor(d))
            noCoinciden(fuente);
        return qint64(d);
    }
    if (valor.typeId() == QMetaType::Bool)
        noCoinciden(fuente);
    const QString t = valor.toString().trimmed();
    if (t.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
        return QVariant();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        noCoinciden(fuente);
    return n;
}

qint64 clave(double valor)
{
    return std::llround(valor);
}

qint64 entero(const QVariant& valor, const char* fuente)
{
    const QVariant v = clave(valor, fuente);
    if (!v.isValid())
        throw Failure(94, QString::fromUtf8(fuente), QStringLiteral("Uso no válido de Null"));
    return v.toLongLong();
}

QString texto(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString(QLatin1String(""));
    QString t = valor.typeId() == QMetaType::QDate ? valor.toDate().toString(Qt::ISODate) : valor.toString();
    t.replace(QLatin1Char('|'), QLatin1Char('/'));
    return t;
}

QVariant textoONulo(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty()))
        return QVariant();
    return texto(valor);
}

QVariant centimos(const QVariant& importe, const char* fuente)
{
    return withSource(fuente, [&] { return CDatosBase::centimosBD(importe); });
}

qint64 centimosDeTexto(const QVariant& importe, const char* fuente)
{
    return withSource(fuente, [&] {
        const double euros = EsNumero(importe)
                                 ? importe.toDouble()
                                 : Tools::vntValorNumerico(importe.toString().trimmed(), TextoNumerico::separadorDecimal());
        return Importe::deEuros(euros).centimos();
    });
}

QVariant fecha(const QVariant& valor, const char* fuente, const QString& formato)
{
    return withSource(fuente, [&] { return CDatosBase::fechaBD(valor, formato); });
}

} // namespace ValoresDatos
