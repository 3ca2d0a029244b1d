/*
 * Collects the numeric start of a text into plain, trims what cannot end a number and converts the
 * rest: "12,5 km" gives 12, as the comma ends the reading.
 */
#include "NumerosAjustes.h"

#include <cmath>

namespace NumerosAjustes {

/// The number a text begins with, "." as decimal point, blanks ignored; 0
/// when it begins with none.
double inicial(const QString& text)
{
    QString plain;
    bool digits = false;
    bool decimal = false;
    bool exponent = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        // A sign counts only at the start or right after the exponent letter, as in "-1.5e-3".
        const bool signAllowed = plain.isEmpty() || (exponent && plain.back() == QLatin1Char('e'));
        if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && signAllowed) {
            plain += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !decimal && !exponent) {
            plain += c;
            decimal = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits && !exponent) {
            plain += QLatin1Char('e');
            exponent = true;
        } else {
            break;
        }
    }
    while (!plain.isEmpty() && !plain.back().isDigit())
        plain.chop(1);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A value too large for a double, such as "1e999", also gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace NumerosAjustes
