#include "CDatosBase.h"
#include "Valor.h"

#include "Regional.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDateTime>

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

using Valor::EsNumero;

// Three groups of digits with one separator between them, e.g. "15/03/2009"
// or "2009-03-15"; anything after a blank (a time) is ignored. Parsed by
// hand: this runs for every document saved.
QDate fechaDeTexto(const QString& texto, const QString& formato)
{
    QStringView fecha = QStringView(texto).trimmed();
    if (const qsizetype blanco = fecha.indexOf(QLatin1Char(' ')); blanco >= 0)
        fecha = fecha.left(blanco);
    int numeros[3] = {0, 0, 0};
    int digitos[3] = {0, 0, 0};
    int grupo = 0;
    for (const QChar c : fecha) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++digitos[grupo] > 4)
                tiposNoCoinciden();
            numeros[grupo] = numeros[grupo] * 10 + (c.unicode() - '0');
        } else if (digitos[grupo] == 0 || ++grupo > 2) {
            tiposNoCoinciden();
        }
    }
    if (grupo != 2 || digitos[2] == 0)
        tiposNoCoinciden();
    QDate d;
    if (digitos[0] == 4 && digitos[1] <= 2 && digitos[2] <= 2) {
        d = QDate(numeros[0], numeros[1], numeros[2]);
    } else if (digitos[2] == 4 && digitos[0] <= 2 && digitos[1] <= 2) {
        const QString f = formato.isEmpty() ? (gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha)
                                            : formato;
        const bool diaPrimero = !f.startsWith(QLatin1Char('m'), Qt::CaseInsensitive);
        d = diaPrimero ? QDate(numeros[2], numeros[1], numeros[0]) : QDate(numeros[2], numeros[0], numeros[1]);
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
    if (EsNumero(importe))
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
