/*
 * Turns euros and texts into whole cents and back, with sums that raise an overflow instead of
 * wrapping. Text goes through leerTexto, which reports its outcome as a value: parse folds both
 * refusals into an empty optional, while leer and leerSuma use centimosLeidos, which raises them
 * as two different failures. The entry and sum variants differ in the limit they apply.
 */
#include "Importe.h"

#include "Failure.h"

#include <cmath>
#include <limits>

namespace {

const QString kFuente = QStringLiteral("Importe");

[[noreturn]] void desborde()
{
    throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
}

enum class Lectura { Ok, NoImporte, Desborde };

// The integer digits that count are those after the leading zeros.
constexpr int kDigitosEnteros = 10;
// A sum's: as many as 64-bit cents always hold.
constexpr int kDigitosSuma = 16;

// Reads one character at a time and writes cents only on Ok. With "," for decimals and "." for
// thousands, "-1.234,5" gives integer 1234, fraction 50 and so -123450. Leading zeros do not count
// as digits: "000012" has two.
Lectura leerTexto(const QString& text, const Regional& r, qint64& cents, int digitosEnteros = kDigitosEnteros)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Lectura::NoImporte;
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negative = t.at(0) == QLatin1Char('-');
        ++i;
    }
    qint64 integer = 0;
    int digits = 0;
    int decimals = 0;
    qint64 fraction = 0;
    bool inFraction = false;
    bool anyDigit = false;
    bool tooLong = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            const int d = c.unicode() - '0';
            if (inFraction) {
                if (++decimals > 2)
                    return Lectura::NoImporte;
                fraction = fraction * 10 + d;
            } else if (integer > 0 || d > 0) {
                // Keep reading to tell a long number from a foreign text.
                if (++digits > digitosEnteros)
                    tooLong = true;
                else
                    integer = integer * 10 + d;
            }
        } else if (c == r.separadorDecimal && !inFraction) {
            inFraction = true;
        } else if (c == r.separadorMiles && !inFraction && c != r.separadorDecimal) {
            // Skipped wherever it stands in the integer part. When both separators are the same
            // character the decimal meaning wins, and a second one is refused.
            continue;
        } else {
            return Lectura::NoImporte;
        }
    }
    // A lone sign or separator has passed the loop without giving a number.
    if (!anyDigit)
        return Lectura::NoImporte;
    if (tooLong)
        return Lectura::Desborde;
    if (decimals == 1)
        fraction *= 10;
    // Sixteen nines and ",99" make 999,999,999,999,999,999 cents, below the 64-bit limit of about
    // 9.22e18, so this cannot wrap.
    const qint64 value = integer * 100 + fraction;
    cents = negative ? -value : value;
    return Lectura::Ok;
}

// The cents of an amount text of up to `digitosEnteros` integer digits;
// an overflow (6) beyond them, a type mismatch (13) for what is no amount.
qint64 centimosLeidos(const QString& text, const Regional& r, int digitosEnteros)
{
    qint64 cents = 0;
    switch (leerTexto(text, r, cents, digitosEnteros)) {
    case Lectura::Ok:
        return cents;
    case Lectura::Desborde:
        desborde();
    case Lectura::NoImporte:
        break;
    }
    throw Failure(ErrNum::TypeMismatch, kFuente, QStringLiteral("No coinciden los tipos"));
}

} // namespace

Importe Importe::deEuros(double euros)
{
    // std::round sends halves away from zero: 0.125 euros are 12.5 cents and become 13.
    const double cents = std::round(euros * 100.0);
    // Also false for NaN.
    if (!(std::fabs(cents) <= double(kMaximoCentimos)))
        desborde();
    return Importe(qint64(cents));
}

Importe Importe::deEurosSuma(double euros)
{
    const double cents = std::round(euros * 100.0);
    // Also false for NaN; 2^63 itself is out of range.
    if (!(std::fabs(cents) < 9.2e18))
        desborde();
    return Importe(qint64(cents));
}

Importe Importe::leerSuma(const QString& text, const Regional& r)
{
    return deCentimos(centimosLeidos(text, r, kDigitosSuma));
}

qint64 Importe::sumar(qint64 a, qint64 b)
{
    qint64 r = 0;
    // The builtin reports a result that does not fit 64 bits, with no undefined signed overflow on
    // the way.
    if (__builtin_add_overflow(a, b, &r))
        desborde();
    return r;
}

qint64 Importe::restar(qint64 a, qint64 b)
{
    qint64 r = 0;
    // Negation comes here too, as 0 - b, so negating the smallest 64-bit value raises rather than
    // wraps.
    if (__builtin_sub_overflow(a, b, &r))
        desborde();
    return r;
}

Importe Importe::leer(const QString& text, const Regional& r)
{
    return deCentimos(centimosLeidos(text, r, kDigitosEnteros));
}

std::optional<Importe> Importe::parse(const QString& text, const Regional& r)
{
    qint64 cents = 0;
    if (leerTexto(text, r, cents) != Lectura::Ok)
        return std::nullopt;
    return Importe(cents);
}

QString Importe::formato(const QString& pattern, const Regional& r) const
{
    return r.formatearCentimos(m_cents, pattern);
}

QString Importe::textoPunto() const
{
    Regional point;
    point.separadorDecimal = QLatin1Char('.');
    return point.formatearCentimos(m_cents, QStringLiteral("0.00"));
}
