#pragma once

#include "Regional.h"

#include <QString>
#include <compare>
#include <optional>

/// An amount of money in whole cents, so sums and comparisons are exact.
class Importe {
public:
    constexpr Importe() = default;
    static constexpr Importe deCentimos(qint64 cents) { return Importe(cents); }
    /// Rounds to the nearest cent, halves away from zero.
    static Importe deEuros(double euros);

    /// Reads an amount typed or stored as text under `r`'s separators:
    /// "1.234,56", "1234,5", "-0,5", "12". Thousands separators are optional;
    /// more than two decimals, a second decimal separator or any other
    /// character is refused.
    static std::optional<Importe> parse(const QString& text, const Regional& r = Regional::actual());

    constexpr qint64 centimos() const { return m_cents; }
    double euros() const { return double(m_cents) / 100.0; }

    /// Formatted with a legacy pattern, "#,##0.00" by default.
    QString formato(const QString& pattern = QStringLiteral("#,##0.00"), const Regional& r = Regional::actual()) const;
    /// The amount with "." as decimal point and two decimals, "-1234.50".
    QString textoPunto() const;

    constexpr Importe operator+(Importe o) const { return Importe(m_cents + o.m_cents); }
    constexpr Importe operator-(Importe o) const { return Importe(m_cents - o.m_cents); }
    constexpr Importe operator-() const { return Importe(-m_cents); }
    Importe& operator+=(Importe o) { m_cents += o.m_cents; return *this; }
    Importe& operator-=(Importe o) { m_cents -= o.m_cents; return *this; }
    constexpr auto operator<=>(const Importe&) const = default;

private:
    constexpr explicit Importe(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};
