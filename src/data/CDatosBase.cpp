#include "CDatosBase.h"

#include "Regional.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
const QString kFuente = QStringLiteral("CDatosBase");

[[noreturn]] void tiposNoCoinciden()
{
    throw Failure(ErrNum::TypeMismatch, kFuente, QStringLiteral("No coinciden los tipos"));
}

bool esTextoVacio(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

bool esNumero(const QVariant& v)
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

QDate fechaDeTexto(const QString& texto, const QString& formato)
{
    static const QRegularExpression partes(QStringLiteral("^(\\d{1,4})\\D(\\d{1,2})\\D(\\d{1,4})$"));
    const QString fecha = texto.trimmed().section(QLatin1Char(' '), 0, 0);
    const QRegularExpressionMatch m = partes.match(fecha);
    if (!m.hasMatch())
        tiposNoCoinciden();
    const QString a = m.captured(1);
    const int b = m.captured(2).toInt();
    const QString c = m.captured(3);
    QDate d;
    if (a.size() == 4) {
        d = QDate(a.toInt(), b, c.toInt());
    } else if (c.size() == 4) {
        const QString f = formato.isEmpty() ? (gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha)
                                            : formato;
        const bool diaPrimero = !f.startsWith(QLatin1Char('m'), Qt::CaseInsensitive);
        d = diaPrimero ? QDate(c.toInt(), b, a.toInt()) : QDate(c.toInt(), a.toInt(), b);
    }
    if (!d.isValid())
        tiposNoCoinciden();
    return d;
}
} // namespace

QVariant CDatosBase::fechaBD(const QVariant& valor, const QString& formato)
{
    if (!valor.isValid() || valor.isNull() || esTextoVacio(valor))
        return QVariant();
    QDate d;
    if (valor.typeId() == QMetaType::QDate)
        d = valor.toDate();
    else if (valor.typeId() == QMetaType::QDateTime)
        d = valor.toDateTime().date();
    else
        d = fechaDeTexto(valor.toString(), formato);
    if (!d.isValid())
        return QVariant();
    return d.toString(Qt::ISODate);
}

QDate CDatosBase::fechaDeBD(const QVariant& columna)
{
    if (!columna.isValid() || columna.isNull())
        return QDate();
    return QDate::fromString(columna.toString().left(10), Qt::ISODate);
}

QVariant CDatosBase::centimosBD(const QVariant& importe)
{
    if (!importe.isValid() || importe.isNull() || esTextoVacio(importe))
        return QVariant();
    if (esNumero(importe))
        return Importe::deEuros(importe.toDouble()).centimos();
    const std::optional<Importe> leido = Importe::parse(importe.toString(), Regional::actual());
    if (!leido)
        tiposNoCoinciden();
    return leido->centimos();
}

Importe CDatosBase::importeDeBD(const QVariant& columna)
{
    if (!columna.isValid() || columna.isNull())
        return Importe();
    return Importe::deCentimos(columna.toLongLong());
}

double CDatosBase::eurosDeBD(const QVariant& columna)
{
    return importeDeBD(columna).euros();
}

QString CDatosBase::escaparLike(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

bool CDatosBase::booleanoDeBD(const QVariant& columna)
{
    if (!columna.isValid() || columna.isNull())
        return false;
    return columna.toLongLong() != 0;
}

Recordset CDatosBase::consulta(const QString& sql, const QVariantList& valores)
{
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    return rs;
}

QVariant CDatosBase::leerValor(const QString& sql, const QVariantList& valores, const QString& alias)
{
    Recordset rs = consulta(sql, valores);
    if (rs.isNull() || rs.Eof())
        return QVariant();
    return rs.value(alias);
}

double CDatosBase::leerNumero(const QString& sql, const QVariantList& valores, const QString& alias)
{
    const QVariant v = leerValor(sql, valores, alias);
    if (!v.isValid() || v.isNull())
        return 0.0;
    return v.toDouble();
}

QString CDatosBase::leerTexto(const QString& sql, const QVariantList& valores, const QString& alias)
{
    const QVariant v = leerValor(sql, valores, alias);
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

bool CDatosBase::hayFilas(const QString& sql, const QVariantList& valores)
{
    Recordset rs = consulta(sql, valores);
    return !rs.isNull() && !rs.Eof();
}

double CDatosBase::leerMaximo(const QString& sql, const QVariantList& valores)
{
    return leerNumero(sql, valores, QStringLiteral("maximo"));
}

bool CDatosBase::ejecutar(const QString& sql, const QVariantList& valores, bool contarFilas)
{
    return gobjConexion->Execute(sql, valores, contarFilas);
}
