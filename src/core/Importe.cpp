#include "Importe.h"

#include <cmath>
#include <limits>

Importe Importe::deEuros(double euros)
{
    return Importe(qint64(std::llround(euros * 100.0)));
}

std::optional<Importe> Importe::parse(const QString& text, const Regional& r)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        negative = t.at(0) == QLatin1Char('-');
        ++i;
    }
    qint64 integer = 0;
    int decimals = 0;
    qint64 fraction = 0;
    bool inFraction = false;
    bool anyDigit = false;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            const int d = c.unicode() - '0';
            if (inFraction) {
                if (++decimals > 2)
                    return std::nullopt;
                fraction = fraction * 10 + d;
            } else {
                if (integer > limit)
                    return std::nullopt;
                integer = integer * 10 + d;
            }
        } else if (c == r.separadorDecimal && !inFraction) {
            inFraction = true;
        } else if (c == r.separadorMiles && !inFraction && c != r.separadorDecimal) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (decimals == 1)
        fraction *= 10;
    const qint64 cents = integer * 100 + fraction;
    return Importe(negative ? -cents : cents);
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
