/*
 * Turns amounts, numbers and dates into screen text and reads that text back. Amounts go through
 * Importe, with the separators of the Regional passed in, while numero, leerNumero and the date
 * functions that take an order use the separators they are given. Nothing is kept between calls.
 * Input that can't be read gives an empty value (nullopt, an invalid QDate or "") and not an
 * error, so callers must test for it.
 */
#include "FormatoPantalla.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace FormatoPantalla {

QString importe(Importe valor, const Regional& r)
{
    return valor.formato(QStringLiteral("#,##0.00"), r);
}

QString importeEuros(double euros, const Regional& r)
{
    return importe(Importe::deEuros(euros), r);
}

std::optional<Importe> leerImporte(const QString& texto, const Regional& r)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Importe::parse(t, r);
}

// Numeric variants are taken as euros. Text is tried first as a plain database number and then as
// screen text, so on a run with a decimal comma both "1234.56" and "1.234,56" come out as
// "1.234,56".
QString importeDeValor(const QVariant& valor, const Regional& r)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    switch (valor.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return importeEuros(valor.toDouble(), r);
    default:
        break;
    }
    const QString t = valor.toString().trimmed();
    // Text formatted for the screen always carries the decimal separator;
    // without it, a point is the database's decimal mark ("1234.56").
    static const QRegularExpression deBaseDatos(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // Where the run's decimal separator is itself a point, "1234.56" contains it and goes to
    // leerImporte below.
    if (!t.contains(r.separadorDecimal) && deBaseDatos.match(t).hasMatch()) {
        bool ok = false;
        const double euros = t.toDouble(&ok);
        return ok ? importeEuros(euros, r) : QString();
    }
    if (auto i = leerImporte(t, r))
        return importe(*i, r);
    return QString();
}

QString numero(double valor, int decimales, QChar decimal, QChar miles)
{
    if (decimales < 0)
        decimales = 0;
    const double escala = std::pow(10.0, decimales);
    // Rounding works on the magnitude, so halves move away from zero for both signs.
    double redondeado = std::round(std::fabs(valor) * escala) / escala;
    // The sign is decided after rounding: -0.004 with two decimals shows as zero without a minus.
    const bool negativo = valor < 0 && redondeado != 0;
    QString digitos = QString::number(redondeado, 'f', decimales);
    QString entera = digitos.section(QLatin1Char('.'), 0, 0);
    const QString fraccion = decimales > 0 ? digitos.section(QLatin1Char('.'), 1, 1) : QString();
    // Goes from right to left so that an insertion doesn't shift the positions still to come:
    // "1234567" gets its marks at 4 and then at 1.
    if (!miles.isNull())
        for (int i = int(entera.size()) - 3; i > 0; i -= 3)
            entera.insert(i, miles);
    QString out = negativo ? QStringLiteral("-") + entera : entera;
    if (decimales > 0)
        out += decimal + fraccion;
    return out;
}

std::optional<double> leerNumero(const QString& texto, QChar decimal, QChar miles)
{
    QString t = texto.trimmed();
    // Grouping must go before the decimal mark becomes a point. With "." grouping, "1.234,5" turns
    // into "1234,5" and then "1234.5"; in the other order the new point would be removed too.
    if (!miles.isNull() && miles != decimal)
        t.remove(miles);
    if (decimal != QLatin1Char('.'))
        t.replace(decimal, QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString fecha(const QDate& f, DateFormat orden, QChar separador)
{
    if (!f.isValid())
        return QString();
    const QString d = QStringLiteral("%1").arg(f.day(), 2, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(f.month(), 2, 10, QLatin1Char('0'));
    const QString y = QStringLiteral("%1").arg(f.year(), 4, 10, QLatin1Char('0'));
    switch (orden) {
    case DateFormat::MMDDYY:
        return m + separador + d + separador + y;
    case DateFormat::YYMMDD:
        return y + separador + m + separador + d;
    case DateFormat::DDMMYY:
        break;
    }
    return d + separador + m + separador + y;
}

QString fecha(const QDate& f, const Regional& r)
{
    // Only the first character of the run's separator is used, and "/" stands in when it is empty.
    const QChar sep = r.separadorFecha.isEmpty() ? QLatin1Char('/') : r.separadorFecha.at(0);
    return fecha(f, r.diaPrimero ? DateFormat::DDMMYY : DateFormat::MMDDYY, sep);
}

QDate leerFecha(const QString& texto, DateFormat orden, QChar separador)
{
    const QStringList partes = texto.trimmed().split(separador);
    if (partes.size() != 3)
        return QDate();
    int valores[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        valores[i] = partes[i].toInt(&ok);
        if (!ok)
            return QDate();
    }
    // Day first is the default reading; the branches reassign the parts for the other orders. The
    // year is taken as written, so "24" means year 24.
    int d = valores[0], m = valores[1], y = valores[2];
    if (orden == DateFormat::MMDDYY) {
        m = valores[0];
        d = valores[1];
    } else if (orden == DateFormat::YYMMDD) {
        y = valores[0];
        m = valores[1];
        d = valores[2];
    }
    return QDate(y, m, d); // invalid when impossible
}

} // namespace FormatoPantalla
