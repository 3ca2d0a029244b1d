/*
 * Converts loosely typed QVariant values to the forms the database columns hold (ISO date text,
 * whole cents, 64-bit keys, text without "|") and reads dates, amounts and flags back. The
 * nullable conversions pass Null through, while a value that does not fit raises a type mismatch.
 * Functions that take `fuente` either name it in the failure themselves or run the plain
 * conversion inside withSource.
 */
#include "ValoresDatos.h"

#include "Failure.h"
#include "Regional.h"
#include "TextoNumerico.h"
#include "Valor.h"
#include "VariablesGlobales.h"

#include <QDateTime>

#include <cmath>

namespace ValoresDatos {
namespace {
[[noreturn]] void noCoinciden(const char* fuente)
{
    throw Failure(ErrNum::TypeMismatch, QString::fromUtf8(fuente), QStringLiteral("No coinciden los tipos"));
}

using Valor::EsNumero;
} // namespace

namespace {
// Source given to the mismatches of fechaDeTexto, which receives no `fuente` of its own.
const QString kFuente = QStringLiteral("ValoresDatos");

[[noreturn]] void tiposNoCoinciden()
{
    throw Failure(ErrNum::TypeMismatch, kFuente, QStringLiteral("No coinciden los tipos"));
}

bool esTextoVacio(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}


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
            // Four digits per group at most, which also keeps the int sums from overflowing on
            // long input.
            if (++digitos[grupo] > 4)
                tiposNoCoinciden();
            numeros[grupo] = numeros[grupo] * 10 + (c.unicode() - '0');
        } else if (digitos[grupo] == 0 || ++grupo > 2) {
            // Reached by a separator with no digits before it, or by a third separator. Any
            // character that is not a digit counts as a separator, so "15.03-2009" is read too.
            tiposNoCoinciden();
        }
    }
    // Both separators and a digit after the second are required: "15/03" and "15/03/" stop here.
    if (grupo != 2 || digitos[2] == 0)
        tiposNoCoinciden();
    QDate d;
    // The four-digit group tells where the year is. "2009-03-15" is read as year, month, day
    // whatever the format says; "15/03/09" matches neither branch, leaves `d` invalid and is
    // refused below.
    if (digitos[0] == 4 && digitos[1] <= 2 && digitos[2] <= 2) {
        d = QDate(numeros[0], numeros[1], numeros[2]);
    } else if (digitos[2] == 4 && digitos[0] <= 2 && digitos[1] <= 2) {
        const QString f = formato.isEmpty() ? (gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha)
                                            : formato;
        // Only the first letter of the format counts: "03/04/2009" is 3 April under "dd/mm/yyyy"
        // and 4 March under "mm/dd/yyyy".
        const bool diaPrimero = !f.startsWith(QLatin1Char('m'), Qt::CaseInsensitive);
        d = diaPrimero ? QDate(numeros[2], numeros[1], numeros[0]) : QDate(numeros[2], numeros[0], numeros[1]);
    }
    // Also catches well-formed dates that do not exist, such as 31/02/2009.
    if (!d.isValid())
        tiposNoCoinciden();
    return d;
}
} // namespace

QVariant fechaBD(const QVariant& valor, const QString& formato)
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
    // Only an invalid QDate or QDateTime gets this far, and it is stored as Null; bad text has
    // already raised in fechaDeTexto.
    if (!d.isValid())
        return QVariant();
    return d.toString(Qt::ISODate);
}

QDate fechaDeBD(const QVariant& columna)
{
    if (!columna.isValid() || columna.isNull())
        return QDate();
    // Ten characters are exactly yyyy-MM-dd, so a stored time is dropped. Text in another form
    // gives an invalid QDate, not a failure.
    return QDate::fromString(columna.toString().left(10), Qt::ISODate);
}

QVariant centimosBD(const QVariant& importe)
{
    if (!importe.isValid() || importe.isNull() || esTextoVacio(importe))
        return QVariant();
    if (EsNumero(importe))
        return Importe::deEuros(importe.toDouble()).centimos();
    return Importe::leer(importe.toString(), Regional::actual()).centimos();
}

Importe importeDeBD(const QVariant& columna)
{
    if (!columna.isValid() || columna.isNull())
        return Importe();
    return Importe::deCentimos(columna.toLongLong());
}

double eurosDeBD(const QVariant& columna)
{
    return importeDeBD(columna).euros();
}

// Makes `%`, `_` and the backslash literal in a LIKE pattern: "50%_a" becomes "50\%\_a". The query
// must use the backslash as its escape character for this to work.
QString escaparLike(const QString& texto)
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

bool booleanoDeBD(const QVariant& columna)
{
    if (!columna.isValid() || columna.isNull())
        return false;
    return columna.toLongLong() != 0;
}


bool vacio(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return true;
    return valor.typeId() == QMetaType::QString && valor.toString().trimmed().isEmpty();
}

// Blank text and the word "Null" in any case give a Null key. Text must be a plain integer once
// trimmed: " 12 " gives 12, but "12.0" is refused although the double 12.0 is accepted.
QVariant clave(const QVariant& valor, const char* fuente)
{
    if (vacio(valor))
        return QVariant();
    if (EsNumero(valor)) {
        // Whole numbers keep their exact value; a double must be whole and
        // inside the range of a stored key before it is converted.
        const int tipo = valor.typeId();
        if (tipo != QMetaType::Double && tipo != QMetaType::Float) {
            bool ok = false;
            const qint64 n = valor.toLongLong(&ok);
            if (!ok)
                noCoinciden(fuente);
            return n;
        }
        return clave(valor.toDouble(), fuente);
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

qint64 clave(double valor, const char* fuente)
{
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    constexpr double limite = 9223372036854775808.0;
    // Tested before the cast because converting a double outside the qint64 range is undefined.
    // 7.5 fails the floor comparison, and 2^63 fails the upper bound, being one more than the
    // largest qint64.
    if (!std::isfinite(valor) || valor != std::floor(valor) || valor < -limite || valor >= limite)
        noCoinciden(fuente);
    return qint64(valor);
}

qint64 entero(const QVariant& valor, const char* fuente)
{
    const QVariant v = clave(valor, fuente);
    // What clave turns into Null raises 94 here, so a missing key cannot pass for key 0.
    if (!v.isValid())
        throw Failure(94, QString::fromUtf8(fuente), QStringLiteral("Uso no válido de Null"));
    return v.toLongLong();
}

QString texto(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString(QLatin1String(""));
    QString t = valor.typeId() == QMetaType::QDate ? valor.toDate().toString(Qt::ISODate) : valor.toString();
    // "A|B" is held as "A/B", so a value compared with the column has to go through the same
    // replacement.
    t.replace(QLatin1Char('|'), QLatin1Char('/'));
    return t;
}

QString texto(const QString& valor)
{
    // A null text reads as the QVariant that holds it reads.
    if (valor.isNull())
        return texto(QVariant(valor));
    QString t = valor;
    t.replace(QLatin1Char('|'), QLatin1Char('/'));
    return t;
}

// Only text of length zero becomes Null; a text of blanks is kept as it is, unlike in vacio and
// clave, which trim first.
QVariant textoONulo(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty()))
        return QVariant();
    return texto(valor);
}

QVariant centimos(const QVariant& importe, const char* fuente)
{
    return withSource(fuente, [&] { return centimosBD(importe); });
}

// Reads text through vntValorNumerico with the decimal separator, where centimosBD uses
// Importe::leer, and returns a plain number, so it has no Null result.
qint64 centimosDeTexto(const QVariant& importe, const char* fuente)
{
    return withSource(fuente, [&] {
        const double euros = EsNumero(importe)
                                 ? importe.toDouble()
                                 : Tools::vntValorNumerico(importe.toString().trimmed(), TextoNumerico::separadorDecimal());
        return Importe::deEuros(euros).centimos();
    });
}

qint64 centimosSinRedondeo(const QVariant& importe, const char* fuente)
{
    return withSource(fuente, [&] {
        const double euros = EsNumero(importe)
                                 ? importe.toDouble()
                                 : Tools::vntValorNumerico(importe.toString().trimmed(), TextoNumerico::separadorDecimal());
        // Whole cents up to the double's own error, far below half a cent.
        const double centimos = euros * 100.0;
        // 0.29 * 100 comes out just below 29 and passes, while 12.345 gives 1234.5, half a cent
        // from a whole number, and is refused instead of rounded.
        if (std::isfinite(centimos) && std::abs(centimos - std::round(centimos)) > 1e-3)
            throw Failure(ErrNum::TypeMismatch, QString(), QStringLiteral("No coinciden los tipos"));
        return Importe::deEuros(euros).centimos();
    });
}

QVariant fecha(const QVariant& valor, const char* fuente, const QString& formato)
{
    return withSource(fuente, [&] { return fechaBD(valor, formato); });
}

} // namespace ValoresDatos
