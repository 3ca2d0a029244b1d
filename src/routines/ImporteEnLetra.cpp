/*
 * Words an amount in Spanish by splitting the number into ever smaller groups. strImporteEnLetra
 * turns the text into a double, writes its absolute value with at most two decimals and cuts that
 * text at the decimal separator; strNumeroEnLetra words both halves and strPlural adds the nouns.
 * Below them palabras splits off the millions, hastaMillon the thousands, grupo the hundreds and
 * decenas the rest. The gender travels down as a suffix argument, so no state is shared between
 * calls.
 */
#include "ImporteEnLetra.h"
#include "Cadenas.h"

#include "Failure.h"
#include "Regional.h"
#include "TextoNumerico.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

const QString kFuente = QStringLiteral("Talvenor");
// With twelve digits the count of millions stays at or below 999 999, which is as much as
// hastaMillon can word.
constexpr qint64 kMaximo = 999'999'999'999;
// More decimals than this could never be worded without overflowing anyway.
constexpr int kMaxDecimales = 20;

const std::array<const char*, 10> kUnidades = {
    "", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const std::array<const char*, 10> kDecenas = {
    "", "diez", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
// Indexed by the number minus 10, so 11 reads entry 1, "once".
const std::array<const char*, 6> kOnceAQuince = {"", "once", "doce", "trece", "catorce", "quince"};
// Hundreds from 200 on take the gender ending ("doscientos", "doscientas").
const std::array<const char*, 10> kCentenas = {
    "", "", "doscient", "trescient", "cuatrocient", "quinient", "seiscient", "setecient", "ochocient", "novecient"};

QString unidad(int u, const QString& sufijo)
{
    if (u == 1)
        return QStringLiteral("un") + sufijo;
    return QString::fromUtf8(kUnidades[size_t(u)]);
}

/// 1 to 99.
QString decenas(int e, const QString& sufijo)
{
    if (e < 10)
        return unidad(e, sufijo);
    if (e <= 15)
        return e == 10 ? QStringLiteral("diez") : QString::fromUtf8(kOnceAQuince[size_t(e - 10)]);
    // 17 becomes "dieci" + "siete"; 16 stands apart because it carries an accent.
    if (e < 20)
        return e == 16 ? QStringLiteral("dieciséis") : QStringLiteral("dieci") + unidad(e - 10, sufijo);
    if (e == 20)
        return QStringLiteral("veinte");
    if (e < 30) {
        // The cases listed are those whose accent or ending changes when joined: 21 is "veintiún"
        // without a suffix but "veintiuna" with "a".
        switch (e) {
        case 21:
            return sufijo.isEmpty() ? QStringLiteral("veintiún") : QStringLiteral("veintiun") + sufijo;
        case 22:
            return QStringLiteral("veintidós");
        case 23:
            return QStringLiteral("veintitrés");
        case 26:
            return QStringLiteral("veintiséis");
        default:
            return QStringLiteral("veinti") + unidad(e - 20, sufijo);
        }
    }
    const QString d = QString::fromUtf8(kDecenas[size_t(e / 10)]);
    // The suffix reaches only a final one: 31 with "a" gives "treinta y una", 32 gives "treinta y
    // dos".
    return e % 10 == 0 ? d : d + QStringLiteral(" y ") + unidad(e % 10, sufijo);
}

/// 1 to 999.
QString grupo(int g, const QString& sufijo, const QString& sufijoCentenas)
{
    QStringList partes;
    const int h = g / 100;
    const int e = g % 100;
    // Exactly 100 is "cien"; 101 is "ciento un".
    if (h == 1)
        partes << (e == 0 ? QStringLiteral("cien") : QStringLiteral("ciento"));
    else if (h > 1)
        partes << QString::fromUtf8(kCentenas[size_t(h)]) + sufijoCentenas;
    if (e > 0)
        partes << decenas(e, sufijo);
    return partes.join(QLatin1Char(' '));
}

/// 1 to 999 999: a group of thousands equal to one is plain "mil".
QString hastaMillon(qint64 n, const QString& sufijo, const QString& sufijoMiles, const QString& sufijoCentenas)
{
    QStringList partes;
    const int miles = int(n / 1000);
    const int resto = int(n % 1000);
    if (miles == 1)
        partes << QStringLiteral("mil");
    else if (miles > 1)
        partes << grupo(miles, sufijoMiles, sufijoCentenas) + QStringLiteral(" mil");
    if (resto > 0)
        partes << grupo(resto, sufijo, sufijoCentenas);
    return partes.join(QLatin1Char(' '));
}

QString palabras(qint64 n, const QString& sufijo)
{
    // Only the suffix "a" counts as feminine. Another ending, such as "o", reaches the final one
    // but leaves hundreds masculine and thousands apocopated.
    const bool femenino = sufijo == QLatin1String("a");
    const QString sufijoCentenas = femenino ? QStringLiteral("as") : QStringLiteral("os");
    // "veintiuna mil" agrees with a feminine noun; any other ending keeps the
    // apocopated "veintiún mil".
    const QString sufijoMiles = femenino ? QStringLiteral("a") : QString();
    QStringList partes;
    // Millions are masculine whatever the noun: "doscientos millones".
    const qint64 millones = n / 1'000'000;
    if (millones == 1)
        partes << QStringLiteral("un millón");
    else if (millones > 1)
        partes << hastaMillon(millones, QString(), QString(), QStringLiteral("os")) + QStringLiteral(" millones");
    // 21 000 001 with "a" splits into 21 and 1: "veintiún millones" keeps its masculine form and
    // the rest gives "una".
    const qint64 resto = n % 1'000'000;
    if (resto > 0)
        partes << hastaMillon(resto, sufijo, sufijoMiles, sufijoCentenas);
    return partes.join(QLatin1Char(' '));
}

using Cadenas::sinBlancos;

QString plural(const QString& palabra)
{
    if (palabra.isEmpty())
        return palabra;
    // "euro" ends in a vowel and gives "euros"; "real" gives "reales".
    const bool vocal = QStringLiteral("aeiou").contains(palabra.back());
    return palabra + (vocal ? QStringLiteral("s") : QStringLiteral("es"));
}

} // namespace

namespace Globals {

QString strPlural(const QString& numero, const QString& palabra, bool todasPalabras)
{
    const QString limpia = sinBlancos(palabra);
    if (limpia.isEmpty())
        return palabra;
    // An empty number counts as 0, and a text that is no number yields no value; both take the
    // plural instead of raising a failure.
    const auto n = TextoNumerico::valorRegional(numero.isEmpty() ? QStringLiteral("0") : numero);
    // The singular goes back with the blanks it came with, so the caller must supply the spaces
    // around it.
    if (n && *n == 1.0)
        return palabra;
    QString resultado;
    if (todasPalabras) {
        QStringList partes = limpia.split(QLatin1Char(' '));
        for (QString& p : partes)
            p = plural(p);
        resultado = partes.join(QLatin1Char(' '));
    } else {
        resultado = plural(limpia);
    }
    return QLatin1Char(' ') + resultado + QLatin1Char(' ');
}

void InicializarLetras() {}

QString strNumeroEnLetra(const QString& numero, const QString& sufijo)
{
    const double valor = TextoNumerico::convertir(numero.isEmpty() ? QStringLiteral("0") : numero);
    const double v = std::fabs(valor);
    // Tested before rounding, so 0.9 is "cero" and not "un", and -0.5 gets no "menos".
    if (v < 1.0)
        return QStringLiteral("cero");
    // Halves round away from zero, and the limit is checked on the rounded value, before the
    // conversion to an integer.
    const double redondo = std::round(v);
    if (redondo > double(kMaximo))
        throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
    const QString texto = palabras(qint64(redondo), sufijo);
    return valor < 0 ? QStringLiteral("menos ") + texto : texto;
}

QString strImporteEnLetra(const QString& importe, int longitud, int decimales, const QString& unidad,
    const QString& subunidad, int masculino, int masculinoDec)
{
    if (importe.isEmpty())
        return QString();
    const QString sufijo = masculino != 0 ? QString() : QStringLiteral("a");
    const QString sufijoDec = masculinoDec == 1 ? QString() : QStringLiteral("a");
    const auto envolver = [](const QString& nombre) {
        const QString t = sinBlancos(nombre);
        // A missing name becomes one space. strPlural returns that unchanged, so the words stay
        // separated, and the test for "de" below recognises it.
        return t.isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + t + QLatin1Char(' ');
    };
    const QString u = envolver(unidad);
    const QString s = envolver(subunidad);

    const QString d = TextoNumerico::separadorDecimal();
    const double valor = Tools::vntValorNumerico(importe, d);
    // The sign is left out here and put back at the end, so that neither half is worded as
    // negative.
    const QString escrito = Regional::actual().formatear(std::fabs(valor), QStringLiteral("#.##"));
    const qsizetype p = escrito.indexOf(d);
    // An amount below 1 can be written as the separator and decimals alone, which leaves this part
    // empty.
    QString entero = p < 0 ? escrito : escrito.left(p);
    if (entero.isEmpty())
        entero = QStringLiteral("0");
    // Pads on the right, then cuts without rounding: with two decimals "5" becomes "50", with one
    // "56" becomes "5". A negative count is taken as 0 and drops the sub-unit.
    const QString centimos = (p < 0 ? QString() : escrito.mid(p + d.size()))
                                 .leftJustified(qBound(0, decimales, kMaxDecimales), QLatin1Char('0'), true);
    const bool hayCentimos = !centimos.isEmpty() && TextoNumerico::convertir(centimos) >= 1.0;

    QString palabrasEntero = strNumeroEnLetra(entero, sufijo);
    // A round number of millions takes "de" before the noun: "un millón de euros".
    if (u != QLatin1String(" ")
        && (palabrasEntero.endsWith(QStringLiteral("millón")) || palabrasEntero.endsWith(QStringLiteral("millones"))))
        palabrasEntero += QStringLiteral(" de");
    // With a comma as separator, "1,5", "euro", "céntimo", two decimals and both nouns masculine
    // give "un euro " + "con " + "cincuenta" + " céntimos ".
    QString resultado = palabrasEntero + strPlural(entero, u, false);
    if (hayCentimos)
        resultado += QStringLiteral("con ") + strNumeroEnLetra(centimos, sufijoDec) + strPlural(centimos, s, false);
    // Avoids "menos cero" when nothing is left after formatting, yet keeps the sign of -0.50,
    // whose whole part is also "0".
    if (valor < 0 && (entero != QLatin1String("0") || hayCentimos))
        resultado.prepend(QStringLiteral("menos "));

    // strPlural leaves a blank at the end; it goes before the padding, so that an unpadded result
    // ends in a word.
    while (resultado.endsWith(QLatin1Char(' ')))
        resultado.chop(1);
    if (longitud > 0)
        resultado = resultado.leftJustified(longitud, QLatin1Char(' '), true);
    return resultado;
}

} // namespace Globals
