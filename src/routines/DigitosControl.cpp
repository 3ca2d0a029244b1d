#include "DigitosControl.h"
#include "Cadenas.h"

#include "Failure.h"
#include "Regional.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

const QString kFuente = QStringLiteral("Talvenor");
const QString kLetrasNIF = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");

[[noreturn]] void tiposNoCoinciden()
{
    throw Failure(ErrNum::TypeMismatch, kFuente, QStringLiteral("No coinciden los tipos"));
}

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool sonDigitos(QStringView t)
{
    return !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), esDigito);
}

// A one-digit text's digit is the number.
bool esElDigito(QStringView texto, int n)
{
    return texto.size() == 1 && texto[0] == QLatin1Char(char('0' + n));
}

using Cadenas::sinBlancos;

int valorDigito(QChar c)
{
    return esDigito(c) ? c.unicode() - '0' : 0;
}

/// A number as the regional settings write it: blanks around, an optional
/// sign, digits with optional thousands separators, an optional decimal part.
struct NumeroTexto {
    bool negativo = false;
    QString entero;    // digits only, separators removed
    QString decimales; // digits only
};

std::optional<NumeroTexto> leerNumero(const QString& text, const Regional& r = Regional::actual())
{
    const QString t = text.trimmed();
    NumeroTexto n;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        n.negativo = t[i] == QLatin1Char('-');
        ++i;
    }
    bool decimal = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (esDigito(c)) {
            (decimal ? n.decimales : n.entero).append(c);
        } else if (c == r.separadorDecimal && !decimal) {
            decimal = true;
        } else if (c == r.separadorMiles && !decimal && !n.entero.isEmpty()) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    if (n.entero.isEmpty() && n.decimales.isEmpty())
        return std::nullopt;
    return n;
}

/// Remainder by `m` of a digit text of any length, exactly.
int restoDigitos(QStringView digits, int m)
{
    int rest = 0;
    for (const QChar c : digits)
        rest = (rest * 10 + valorDigito(c)) % m;
    return rest;
}

int digitoCCC(int suma)
{
    const int d = 11 - suma % 11;
    return d == 11 ? 0 : d == 10 ? 1 : d;
}

// A code's leading digits as a number, within 32 bits.
qint64 valorEntidad(QStringView strCodigo)
{
    qint64 valor = 0;
    for (const QChar c : strCodigo) {
        if (!esDigito(c))
            break;
        valor = valor * 10 + valorDigito(c);
        if (valor > std::numeric_limits<qint32>::max())
            throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
    }
    return valor;
}

// The two digits, 0 to 9 each.
std::array<int, 2> digitosCCC(QStringView strEntidadOficina, QStringView strCuenta)
{
    static constexpr std::array<int, 10> pesos{1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    // Entity and office stand in for the last eight of ten positions; the
    // two leading zeros of the rule add nothing.
    int s1 = 0;
    for (int i = 0; i < 8; ++i)
        s1 += (i < strEntidadOficina.size() ? valorDigito(strEntidadOficina[i]) : 0) * pesos[size_t(i) + 2];
    int s2 = 0;
    for (int i = 0; i < 10; ++i)
        s2 += (i < strCuenta.size() ? valorDigito(strCuenta[i]) : 0) * pesos[size_t(i)];
    return {digitoCCC(s1), digitoCCC(s2)};
}

} // namespace

namespace Globals {

QString strDigitosControl(const QString& strEntidadOficina, const QString& strCuenta)
{
    const std::array<int, 2> d = digitosCCC(strEntidadOficina, strCuenta);
    return QString::number(d[0]) + QString::number(d[1]);
}

bool blnDigitosControlIguales(QStringView dc, QStringView strEntidadOficina, QStringView strCuenta)
{
    const std::array<int, 2> d = digitosCCC(strEntidadOficina, strCuenta);
    return dc.size() == 2 && dc[0] == QLatin1Char(char('0' + d[0])) && dc[1] == QLatin1Char(char('0' + d[1]));
}

QString strDigitosIBAN(const QString& strCuenta)
{
    // "ES00" moved behind the account, letters as numbers (E = 14, S = 28).
    const QString n = strCuenta + QStringLiteral("142800");
    int a = 0;
    for (const QChar c : n) {
        if (!esDigito(c))
            tiposNoCoinciden();
        a = (a * 10 + valorDigito(c)) % 97;
    }
    return QStringLiteral("ES") + QString::number(98 - a).rightJustified(2, QLatin1Char('0'));
}

QString strDigitoControlDocumento(const QString& strDocumento)
{
    // Plain digits, every stored document's case, are their own whole part.
    if (!strDocumento.isEmpty() && std::all_of(strDocumento.cbegin(), strDocumento.cend(), esDigito))
        return QString::number(restoDigitos(strDocumento, 7));
    const auto n = leerNumero(strDocumento);
    if (!n)
        tiposNoCoinciden();
    // The whole part of the value taken by 7, its sign kept; a fraction never
    // changes the remainder of the whole part.
    const int resto = restoDigitos(n->entero, 7);
    return QString::number(n->negativo ? -resto : resto);
}

bool blnDigitoControlDocumentoIgual(QStringView digito, QStringView codigo, QStringView numero)
{
    // The remainder of the joined digits, carried from the code to the number.
    if (sonDigitos(codigo) && sonDigitos(numero)) {
        int resto = restoDigitos(codigo, 7);
        for (const QChar c : numero)
            resto = (resto * 10 + valorDigito(c)) % 7;
        return esElDigito(digito, resto);
    }
    return digito == strDigitoControlDocumento(codigo.toString().append(numero));
}

bool blnDigitoControlEntidadIgual(QStringView digito, QStringView strCodigo)
{
    return esElDigito(digito, valorEntidad(strCodigo) % 7);
}

QString strDigitoControlEntidad(const QString& strCodigo)
{
    return QString::number(valorEntidad(strCodigo) % 7);
}

bool blnValidarNIF(QString& strNIF)
{
    if (strNIF.size() > 10)
        return false;
    strNIF = sinBlancos(strNIF);
    if (strNIF.isEmpty())
        return false;
    const auto n = leerNumero(strNIF.left(strNIF.size() - 1));
    if (!n)
        return false;
    // At most nine characters of number: always within 32 bits.
    const double valor = (n->entero.isEmpty() ? 0.0 : n->entero.toDouble())
        + (n->decimales.isEmpty() ? 0.0 : (QStringLiteral("0.") + n->decimales).toDouble());
    const qint64 numero = qint64(std::nearbyint(valor));
    return strNIF.back().toUpper() == kLetrasNIF.at(std::llabs(numero % 23));
}

bool blnValidarNIF(const QString& strNIF)
{
    if (strNIF.size() > 10)
        return false;
    // The usual texts are settled without a copy: plain digits before the
    // letter, or a character no number is written with.
    const QStringView t = sinBlancos(QStringView(strNIF));
    if (t.isEmpty())
        return false;
    const QStringView numero = t.chopped(1);
    if (sonDigitos(numero))
        return t.back().toUpper() == kLetrasNIF.at(restoDigitos(numero, 23));
    const Regional& r = Regional::actual();
    for (const QChar c : numero)
        if (!esDigito(c) && !c.isSpace() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != r.separadorDecimal
            && c != r.separadorMiles)
            return false;
    QString copia = strNIF;
    return blnValidarNIF(copia);
}

bool blnValidarCIF(const QString& strCIF)
{
    if (sinBlancos(QStringView(strCIF)).size() != 9)
        return false;
    // Positions are read in the text as given, blanks included.
    for (int i = 1; i <= 7; ++i) {
        if (!esDigito(strCIF[i]))
            return false;
    }
    int suma = valorDigito(strCIF[2]) + valorDigito(strCIF[4]) + valorDigito(strCIF[6]);
    for (const int i : {1, 3, 5, 7}) {
        const int p = 2 * valorDigito(strCIF[i]);
        suma += p < 10 ? p : p / 10 + p % 10;
    }
    const int control = (10 - suma % 10) % 10;
    const QChar ultimo = strCIF[8];
    if (esDigito(ultimo))
        return valorDigito(ultimo) == control;
    static const QString letras = QStringLiteral("JABCDEFGHI");
    return ultimo.toUpper() == letras.at(control);
}

bool blnValidarEmail(const QString& strEmail)
{
    if (sinBlancos(strEmail).isEmpty())
        return true;
    if (strEmail.count(QLatin1Char('@')) != 1)
        return false;
    if (strEmail.startsWith(QLatin1Char('@')) || strEmail.endsWith(QLatin1Char('@')))
        return false;
    if (!strEmail.contains(QLatin1Char('.')))
        return false;
    if (strEmail.startsWith(QLatin1Char('.')) || strEmail.endsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : {QLatin1Char('*'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(' ')}) {
        if (strEmail.contains(c))
            return false;
    }
    return true;
}

QString strCuentaSinGuiones(QString& strCuenta)
{
    // A complete account without separators is already what callers want.
    const bool yaSinSeparadores
        = strCuenta.size() == 20 && std::all_of(strCuenta.cbegin(), strCuenta.cend(), esDigito);
    if (!strCuenta.isEmpty() && !yaSinSeparadores) {
        // Separators sit at positions 5, 10 and 13, whatever they are.
        strCuenta = strCuenta.left(4) + strCuenta.mid(5, 4) + strCuenta.mid(10, 2) + strCuenta.mid(13);
    }
    return strCuenta;
}

QString strCuentaSinGuiones(const QString& strCuenta)
{
    QString copia = strCuenta;
    return strCuentaSinGuiones(copia);
}

} // namespace Globals
