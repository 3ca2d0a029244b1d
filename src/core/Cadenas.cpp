/*
 * Strips blanks from both ends of a text by narrowing a view of it; a null string comes back null.
 */
#include "Cadenas.h"

namespace Cadenas {

QString sinBlancos(const QString& text)
{
    return text.isNull() ? QString() : sinBlancos(QStringView(text)).toString();
}

QStringView sinBlancos(QStringView text)
{
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

} // namespace Cadenas
