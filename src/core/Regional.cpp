/*
 * Writes numbers as text under a pattern such as "#,##0.00", using the separators of a Regional,
 * and holds the one settings object the program shares. Both formatters reduce their value to a
 * string of integer digits and one of fraction digits. render() then rounds, pads and groups those
 * strings, so no binary arithmetic touches the result. formatearCentimos() has a shortcut for one
 * common pattern, which must give the same text as render().
 */
#include "Regional.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// The system's settings are read on first use, and fijar() overwrites this same object, so a
// reference obtained from actual() sees the change.
Regional& current()
{
    static Regional r = Regional::delSistema();
    return r;
}

struct Pattern {
    int minInteger = 0;     // '0' placeholders before the point
    bool grouping = false;  // ',' before the point
    bool point = false;
    QString decimals;       // placeholders after the point, in order
};

// Characters other than the point, comma, '0' and '#' are ignored. "#,##0.00" gives grouping, one
// compulsory integer digit and the decimals "00".
Pattern parse(const QString& pattern)
{
    Pattern p;
    bool afterPoint = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('.')) {
            afterPoint = true;
            p.point = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            p.grouping = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint)
                p.decimals.append(c);
            else if (c == QLatin1Char('0'))
                ++p.minInteger;
        }
    }
    return p;
}

/// Rounds a decimal digit string (integer digits, fraction digits) half away from zero.
void roundDigits(QString& integer, QString& fraction, int places)
{
    if (fraction.size() <= places) {
        fraction = fraction.leftJustified(places, QLatin1Char('0'));
        return;
    }
    const bool up = fraction.at(places) >= QLatin1Char('5');
    fraction.truncate(places);
    if (!up)
        return;
    // Both parts are joined so that a carry can cross the point. "9" and "996" at two places
    // become "999", then "000", then "1000", which splits into "10" and "00".
    QString all = integer + fraction;
    int i = int(all.size()) - 1;
    while (i >= 0) {
        if (all[i] == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
            --i;
        } else {
            all[i] = QChar(all[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend(QLatin1Char('1'));
    integer = all.left(all.size() - places);
    fraction = all.right(places);
}

QString render(bool negative, QString integer, QString fraction, const QString& pattern, const Regional& r)
{
    const Pattern p = parse(pattern);
    const int places = int(p.decimals.size());
    roundDigits(integer, fraction, places);

    // Optional trailing '#' places drop their zeros.
    int keep = places;
    while (keep > 0 && p.decimals.at(keep - 1) == QLatin1Char('#') && fraction.at(keep - 1) == QLatin1Char('0'))
        --keep;
    fraction.truncate(keep);

    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    // A lone zero is dropped so that only a '0' in the pattern brings it back: 0.5 is ",5" under
    // "#.0" but "0,5" under "0.0", with a decimal comma.
    if (integer == QLatin1String("0"))
        integer.clear();
    if (integer.size() < p.minInteger)
        integer = integer.rightJustified(p.minInteger, QLatin1Char('0'));

    if (p.grouping && integer.size() > 3) {
        QString grouped;
        const int n = int(integer.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes where the digits left are a multiple of three: "1234567" breaks
            // before the 2 and the 5.
            if (i > 0 && (n - i) % 3 == 0)
                grouped.append(r.separadorMiles);
            grouped.append(integer.at(i));
        }
        integer = grouped;
    }

    QString out = integer;
    // The separator stays even when every '#' place was dropped: 5 under "0.##" gives "5,".
    if (p.point)
        out += r.separadorDecimal + fraction;
    // Judged after rounding, so -0.004 under "0.00" comes out without a sign.
    const bool allZero = !std::any_of(out.begin(), out.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    if (negative && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

const Regional& Regional::actual()
{
    return current();
}

void Regional::fijar(const Regional& r)
{
    current() = r;
}

Regional Regional::delSistema()
{
    const QLocale locale;
    Regional r;
    r.separadorDecimal = locale.decimalPoint().isEmpty() ? QLatin1Char(',') : locale.decimalPoint().at(0);
    r.separadorMiles = locale.groupSeparator().isEmpty() ? QLatin1Char('.') : locale.groupSeparator().at(0);
    const QString fmt = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = fmt.indexOf(QLatin1Char('d'));
    const qsizetype m = fmt.indexOf(QLatin1Char('M'));
    const qsizetype y = fmt.indexOf(QLatin1Char('y'));
    // Only a short date that starts with the month is month-first; one that
    // starts with the year is written day-first by the program.
    const bool mesPrimero = m >= 0 && (d < 0 || m < d) && (y < 0 || m < y);
    // "M/d/yy" is month-first; "yyyy-MM-dd" is not, since its year precedes the month.
    r.diaPrimero = !mesPrimero;
    for (const QChar c : fmt) {
        if (!c.isLetter()) {
            r.separadorFecha = QString(c);
            break;
        }
    }
    return r;
}

Regional Regional::espana()
{
    // Takes the member defaults and does not consult the system's locale.
    return Regional{};
}

QString Regional::formatear(double value, const QString& pattern) const
{
    if (!std::isfinite(value))
        return QString();
    // 15 significant digits, as the old runtime formatted doubles.
    QString text = QString::number(std::fabs(value), 'f', 15);
    // The shortest 15-digit form hides binary noise, so 1.005 rounds to 1.01 at two places. When
    // it turns to an exponent, as for 0.00001, the fixed notation above is kept, since render()
    // needs plain digits.
    const QString significant = QString::number(std::fabs(value), 'g', 15);
    if (!significant.contains(QLatin1Char('e')))
        text = significant;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    return render(value < 0, integer, fraction, pattern, *this);
}

QString Regional::formatearCentimos(qint64 cents, const QString& pattern) const
{
    // Negating as unsigned also handles the lowest qint64, whose magnitude does not fit in a
    // signed one.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    if (pattern == QLatin1String("#,##0.00")) {
        // The screens' amounts, written from the last digit back without the
        // pattern's general reading; the same text render() gives.
        char16_t texto[32];
        // The longest amount takes 26 characters: 19 digits, five group separators, the decimal
        // one and the sign.
        qsizetype i = qsizetype(std::size(texto));
        texto[--i] = char16_t(u'0' + magnitude % 10);
        texto[--i] = char16_t(u'0' + magnitude / 10 % 10);
        texto[--i] = separadorDecimal.unicode();
        quint64 entero = magnitude / 100;
        // Runs at least once, so 5 cents give "0,05" and not ",05".
        for (int cifras = 0; cifras == 0 || entero > 0; ++cifras, entero /= 10) {
            if (cifras > 0 && cifras % 3 == 0)
                texto[--i] = separadorMiles.unicode();
            texto[--i] = char16_t(u'0' + entero % 10);
        }
        if (cents < 0)
            texto[--i] = u'-';
        return QString(reinterpret_cast<const QChar*>(texto + i), qsizetype(std::size(texto)) - i);
    }
    const QString integer = QString::number(magnitude / 100);
    // Padding keeps the cents in their place: 105 splits into "1" and "05", not "5".
    const QString fraction = QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return render(cents < 0, integer, fraction, pattern, *this);
}
