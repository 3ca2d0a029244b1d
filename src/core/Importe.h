#pragma once

#include "Regional.h"

#include <QString>
#include <compare>
#include <optional>

/// An amount of money in whole cents, so sums and comparisons are exact.
///
/// Every amount that enters (typed, read from a file, passed as euros) goes
/// through deEuros or leer, which refuse what the amount boxes could not
/// hold: more than ten integer digits or more than two decimals. Sums and
/// differences raise an overflow (6) rather than wrap.
class Importe {
public:
    /// The largest amount that may enter, 9.999.999.999,99 euros.
    static constexpr qint64 kMaximoCentimos = 999'999'999'999;

    constexpr Importe() = default;
    static constexpr Importe deCentimos(qint64 cents) { return Importe(cents); }
    /// Rounds to the nearest cent, halves away from zero. A number that is
    /// not finite or beyond kMaximoCentimos raises an overflow (6).
    static Importe deEuros(double euros);

    /// Reads an amount typed or stored as text under `r`'s separators:
    /// "1.234,56", "1234,5", "-0,5", "12". Thousands separators are optional;
    /// more than two decimals, a second decimal separator or any other
    /// character is refused, and so is an amount beyond kMaximoCentimos.
    static std::optional<Importe> parse(const QString& text, const Regional& r = Regional::actual());
    /// The same, raising a type mismatch (13) for a text that is not an
    /// amount and an overflow (6) for one beyond kMaximoCentimos.
    static Importe leer(const QString& text, const Regional& r = Regional::actual());

    /// A sum (a remittance's declared amount, a total), which no entry limit
    /// caps: from euros, or read as leer reads it with up to 16 integer
    /// digits. Only what 64-bit cents cannot hold raises an overflow (6).
    static Importe deEurosSuma(double euros);
    static Importe leerSuma(const QString& text, const Regional& r = Regional::actual());

    constexpr qint64 centimos() const { return m_cents; }
    double euros() const { return double(m_cents) / 100.0; }

    /// Formatted with a legacy pattern, "#,##0.00" by default.
    QString formato(const QString& pattern = QStringLiteral("#,##0.00"), const Regional& r = Regional::actual()) const;
    /// The amount with "." as decimal point and two decimals, "-1234.50".
    QString textoPunto() const;

    Importe operator+(Importe o) const { return Importe(sumar(m_cents, o.m_cents)); }
    Importe operator-(Importe o) const { return Importe(restar(m_cents, o.m_cents)); }
    Importe operator-() const { return Importe(restar(0, m_cents)); }
    Importe& operator+=(Importe o) { m_cents = sumar(m_cents, o.m_cents); return *this; }
    Importe& operator-=(Importe o) { m_cents = restar(m_cents, o.m_cents); return *this; }
    constexpr auto operator<=>(const Importe&) const = default;

private:
    constexpr explicit Importe(qint64 cents) : m_cents(cents) {}
    static qint64 sumar(qint64 a, qint64 b);
    static qint64 restar(qint64 a, qint64 b);
    qint64 m_cents = 0;
};
