/*
 * Converts accounts between the stored and the shown form and picks them out of pasted text.
 * conPuntos and sinSeparadores go by position alone and check no digits, whereas pegada accepts
 * nothing but a whole account.
 */
#include "TextoCuenta.h"

#include <algorithm>

namespace TextoCuenta {

QString conPuntos(const QString& cuenta)
{
    const QChar punto(0x00B7);
    return cuenta.mid(0, 4) + punto + cuenta.mid(4, 4) + punto + cuenta.mid(8, 2) + punto + cuenta.mid(10);
}

QString sinSeparadores(const QString& cuenta)
{
    if (cuenta.isEmpty())
        return QString();
    // Positions 4, 9 and 12, counted from 0, are the ones skipped: they hold the separators.
    return cuenta.mid(0, 4) + cuenta.mid(5, 4) + cuenta.mid(10, 2) + cuenta.mid(13);
}

bool pegada(const QString& texto, QString& cuenta, QString& iban)
{
    QString limpio;
    for (const QChar c : texto)
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QChar(0x00B7))
            limpio += c;
    // Compared with "0" to "9" because QChar::isDigit would also accept the digits of other
    // scripts.
    const auto cifras = [](QStringView t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    QString prefijo;
    // 24 characters are taken as 4 of IBAN head and 20 of account. Two letters and two digits are
    // required, but the check digits are not computed.
    if (limpio.size() == 24) {
        prefijo = limpio.left(4).toUpper();
        if (prefijo.at(0) < QLatin1Char('A') || prefijo.at(0) > QLatin1Char('Z') || prefijo.at(1) < QLatin1Char('A')
            || prefijo.at(1) > QLatin1Char('Z') || !cifras(QStringView(prefijo).mid(2)))
            return false;
        limpio = limpio.mid(4);
    }
    if (limpio.size() != 20 || !cifras(limpio))
        return false;
    // Written only on success, so a false answer leaves the caller's `cuenta` and `iban`
    // untouched.
    cuenta = limpio;
    iban = prefijo;
    return true;
}

QString pegadaEnCaja(const QString& texto, bool soloCifras)
{
    const QString limpio = texto.trimmed();
    if (!soloCifras)
        return limpio;
    QString cifras;
    for (const QChar c : limpio)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            cifras += c;
    return cifras;
}

} // namespace TextoCuenta
