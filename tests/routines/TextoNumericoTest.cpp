/*
 * Checks how numbers are read from text, along with the whole part, the thousands separator and
 * hexadecimal output. vntValorNumerico takes the decimal separator from its caller and raises
 * Failure on text that does not convert, while vntParteEntera and strHex2 answer with zeros
 * instead. valorRegional goes by the Regional settings in force and is compared with a reference
 * reading made through the C locale. Settings are shared state, so each test fixes them before the
 * calls that depend on them.
 */
#include "TextoNumerico.h"

#include "Failure.h"
#include "Regional.h"
#include "Valor.h"

#include "TestSupport.h"

#include <QLocale>

#include <limits>
#include <optional>

namespace {

// Swaps the roles that comma and point have in the Spanish settings; the result must be passed to
// Regional::fijar to take effect.
Regional conPunto()
{
    Regional r;
    r.separadorDecimal = QLatin1Char('.');
    r.separadorMiles = QLatin1Char(',');
    return r;
}

// The separator the caller names, which may differ from the one in the regional settings.
const QString kComa = QStringLiteral(",");
const QString kPunto = QStringLiteral(".");

} // namespace

class TextoNumericoTest : public ZviTest {};

TEST_F(TextoNumericoTest, ValorNumericoReadsTheKnownSeparator)
{
    // A missing whole part counts as zero but keeps its sign, so -,5 and -0,5 are both -0.5;
    // adding the fraction to a plain zero would lose the minus. Empty text, a lone minus and the
    // lone local separator all give 0. With an empty separator, 12,5 is still read by the regional
    // comma.
    const struct {
        const char* nombre;
        QString texto;
        QString separador;
        double valor;
    } casos[] = {
        {"decimal", QStringLiteral("12,5"), kComa, 12.5},
        {"negativo", QStringLiteral("-3,25"), kComa, -3.25},
        {"sinEntero", QStringLiteral(",5"), kComa, 0.5},
        {"negativoSinEntero", QStringLiteral("-,5"), kComa, -0.5},
        {"menosCero", QStringLiteral("-0,5"), kComa, -0.5},
        {"entero", QStringLiteral("7"), kComa, 7},
        {"separadorFinal", QStringLiteral("12,"), kComa, 12},
        {"vacio", QString(), kComa, 0},
        {"guion", QStringLiteral("-"), kComa, 0},
        {"separadorLocalSolo", QStringLiteral(","), kComa, 0},
        {"separadorLocalSoloConPunto", QStringLiteral(","), kPunto, 0},
        {"miles", QStringLiteral("1.234,56"), kComa, 1234.56},
        {"centimos", QStringLiteral("0,05"), kComa, 0.05},
        {"puntoEnInstalacionDeComa", QStringLiteral("12.5"), kPunto, 12.5},
        {"puntoNegativo", QStringLiteral("-3.25"), kPunto, -3.25},
        {"enteroEnorme", QStringLiteral("99999999999999999999"), kComa, 1e20},
        {"separadorVacio", QStringLiteral("12,5"), QString(), 12.5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // EXPECT_DOUBLE_EQ allows 4 units in the last place, so a result put together from whole
        // part and fraction may differ by rounding.
        EXPECT_DOUBLE_EQ(Tools::vntValorNumerico(c.texto, c.separador), c.valor);
    }
}

TEST_F(TextoNumericoTest, ValorNumericoOnAnInstallationWithPoint)
{
    Regional::fijar(conPunto());
    // The named comma is taken as the decimal separator although these settings use it for
    // thousands; read by the settings alone, 12,5 would be 125.
    EXPECT_DOUBLE_EQ(Tools::vntValorNumerico(QStringLiteral("12,5"), kComa), 12.5);
    EXPECT_DOUBLE_EQ(Tools::vntValorNumerico(QStringLiteral("-,25"), kComa), -0.25);
    EXPECT_DOUBLE_EQ(Tools::vntValorNumerico(QStringLiteral("12.5"), kPunto), 12.5);
    // A lone point is 0 here because it is the local decimal separator. Under the comma settings
    // the same call raises a type mismatch.
    EXPECT_DOUBLE_EQ(Tools::vntValorNumerico(QStringLiteral("."), kPunto), 0);
}

TEST_F(TextoNumericoTest, ValorNumericoPutsZeroInTheCallersLoneMinus)
{
    // Needs a variable that can be changed, since the call writes 0 back into it.
    QString guion = QStringLiteral("-");
    EXPECT_EQ(Tools::vntValorNumerico(guion, kComa), 0.0);
    EXPECT_EQ(guion, QStringLiteral("0"));

    // A minus followed by more text is left alone; only the lone minus is rewritten.
    QString otro = QStringLiteral("-,5");
    Tools::vntValorNumerico(otro, kComa);
    EXPECT_EQ(otro, QStringLiteral("-,5"));
}

TEST_F(TextoNumericoTest, ValorNumericoRaisesOnTextThatDoesNotConvert)
{
    // Blanks raise, unlike empty text, and so does a minus with a separator but no digits. NaN and
    // inf count as text that is not a number. Overflow is also checked on the combined value:
    // 1797e305 is about 1.797e308 and still fits a double, but together with its fraction part it
    // has to be refused, with either sign.
    const struct {
        const char* nombre;
        QString texto;
        QString separador;
        long numero;
    } casos[] = {
        {"blancos", QStringLiteral("   "), kComa, ErrNum::TypeMismatch},
        {"letras", QStringLiteral("abc"), kComa, ErrNum::TypeMismatch},
        {"letrasTrasSeparador", QStringLiteral("12,5x"), kComa, ErrNum::TypeMismatch},
        {"guionYSeparador", QStringLiteral("-,"), kComa, ErrNum::TypeMismatch},
        {"separadorAjenoSolo", QStringLiteral("."), kPunto, ErrNum::TypeMismatch},
        {"dosSeparadores", QStringLiteral("1.234,5"), kPunto, ErrNum::TypeMismatch},
        {"nan", QStringLiteral("NaN"), kComa, ErrNum::TypeMismatch},
        {"infinito", QStringLiteral("inf"), kComa, ErrNum::TypeMismatch},
        {"desborde", QStringLiteral("1E999"), kComa, ErrNum::Overflow},
        {"desbordeEnLaFraccion", QStringLiteral("1,9e400"), kComa, ErrNum::Overflow},
        {"desbordeDeLaSuma", QStringLiteral("1797e305,9e305"), kComa, ErrNum::Overflow},
        {"desbordeDeLaSumaNegativa", QStringLiteral("-1797e305,9e305"), kComa, ErrNum::Overflow},
        {"desbordeConPunto", QStringLiteral("1797e305.9e305"), kPunto, ErrNum::Overflow},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            Tools::vntValorNumerico(c.texto, c.separador);
            ADD_FAILURE() << "nothing raised";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), c.numero);
            // The error must carry a message as well as its number.
            EXPECT_FALSE(f.description().isEmpty());
        }
    }
}

TEST_F(TextoNumericoTest, ParteEnteraTakesThePartBeforeTheSeparator)
{
    // The part before the separator is taken as it is, so -12,75 gives -12, where rounding down
    // would give -13. Text that does not convert or overflows gives 0 and raises nothing, so a
    // caller cannot tell it from a real zero.
    const struct {
        const char* nombre;
        QString texto;
        QString separador;
        double valor;
    } casos[] = {
        {"positivo", QStringLiteral("12,75"), kComa, 12},
        {"negativoNoRedondea", QStringLiteral("-12,75"), kComa, -12},
        {"entero", QStringLiteral("7"), kComa, 7},
        {"miles", QStringLiteral("1.234,5"), kComa, 1234},
        {"sinEntero", QStringLiteral(",5"), kComa, 0},
        {"negativoSinEntero", QStringLiteral("-,5"), kComa, 0},
        {"letras", QStringLiteral("abc"), kComa, 0},
        {"vacio", QString(), kComa, 0},
        {"blancos", QStringLiteral("   "), kComa, 0},
        {"separadorLocalSolo", QStringLiteral(","), kComa, 0},
        {"desborde", QStringLiteral("1E999"), kComa, 0},
        {"nan", QStringLiteral("NaN"), kComa, 0},
        {"cociente", QStringLiteral("142857,142857143"), kComa, 142857},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_DOUBLE_EQ(Tools::vntParteEntera(c.texto, c.separador), c.valor);
    }
}

TEST_F(TextoNumericoTest, ParteEnteraConvertsTheOtherSeparatorWhole)
{
    Regional::fijar(conPunto());
    // The text has no comma to cut at, so it is converted whole and keeps its fraction: the result
    // is not always an integer.
    EXPECT_DOUBLE_EQ(Tools::vntParteEntera(QStringLiteral("12.75"), kComa), 12.75);
    EXPECT_DOUBLE_EQ(Tools::vntParteEntera(QStringLiteral("12.75"), kPunto), 12);
    EXPECT_DOUBLE_EQ(Tools::vntParteEntera(QStringLiteral("."), kPunto), 0);
}

TEST_F(TextoNumericoTest, SeparadorMilesFollowsTheRegionalSettings)
{
    // Checked before any change, so it expects the point of the settings the test starts with.
    EXPECT_EQ(Tools::strSeparadorMiles(), QStringLiteral("."));
    // A plain blank counts as no separator and gives empty text, while the no-break space U+00A0
    // is returned as it is.
    const struct {
        const char* nombre;
        QChar miles;
        QString esperado;
    } casos[] = {
        {"coma", QLatin1Char(','), QStringLiteral(",")},
        {"apostrofe", QLatin1Char('\''), QStringLiteral("'")},
        {"espacioDuro", QChar(0x00A0), QString(QChar(0x00A0))},
        {"blanco", QLatin1Char(' '), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Starts again from the same settings in each round, so the cases differ in the thousands
        // separator alone.
        Regional r = conPunto();
        r.separadorMiles = c.miles;
        Regional::fijar(r);
        EXPECT_EQ(Tools::strSeparadorMiles(), c.esperado);
    }
}

TEST_F(TextoNumericoTest, Hex2GivesTwoDigitsOfAByteAndZerosOnFailure)
{
    // Two digits is a minimum, not a limit: 4096 gives 1000. Fractions round to the nearest
    // integer and halves to the even one, so 2.5 gives 02 and 3.5 gives 04. Text is read in the
    // regional notation first: 11,6 rounds to 12 and gives 0C. Null, negative, too large or
    // non-numeric values give 00.
    const struct {
        const char* nombre;
        QVariant valor;
        QString hex;
    } casos[] = {
        {"cero", 0, QStringLiteral("00")},
        {"diez", 10, QStringLiteral("0A")},
        {"quince", 15, QStringLiteral("0F")},
        {"dieciseis", 16, QStringLiteral("10")},
        {"maximo", 255, QStringLiteral("FF")},
        {"byte", QVariant::fromValue<quint8>(200), QStringLiteral("C8")},
        {"masDeUnByte", 4096, QStringLiteral("1000")},
        {"fraccion", 10.4, QStringLiteral("0A")},
        {"mitadPar", 2.5, QStringLiteral("02")},
        {"mitadImpar", 3.5, QStringLiteral("04")},
        {"texto", QStringLiteral("255"), QStringLiteral("FF")},
        {"textoDecimal", QStringLiteral("11,6"), QStringLiteral("0C")},
        {"nulo", Valor::Nulo(), QStringLiteral("00")},
        {"letras", QStringLiteral("xyz"), QStringLiteral("00")},
        {"textoVacio", QString(), QStringLiteral("00")},
        {"negativo", -1, QStringLiteral("00")},
        {"enorme", 1e20, QStringLiteral("00")},
        {"nan", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("00")},
        {"infinito", std::numeric_limits<double>::infinity(), QStringLiteral("00")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Tools::strHex2(c.valor), c.hex);
    }
}

namespace {

// What the reading of a number must give: the text in the C locale's
// notation (the regional separators turned into the C ones, grouping
// dropped) read by the C locale, as the program has always read it.
std::optional<double> lecturaDeReferencia(const QString& texto, const Regional& r)
{
    QString c;
    for (const QChar ch : texto.trimmed()) {
        // Characters that are neither separator are copied unchanged, so letters reach the C
        // locale and make the reading fail.
        if (ch == r.separadorDecimal)
            c += QLatin1Char('.');
        else if (ch != r.separadorMiles)
            c += ch;
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(c, &ok);
    if (!ok)
        return std::nullopt;
    // Adding 0.0 turns a negative zero into a positive one and leaves other values as they are.
    return d + 0.0;
}

} // namespace

TEST_F(TextoNumericoTest, ValorRegionalReadsEveryPlainNumberAsTheCLocaleReadsIt)
{
    // Both settings are run so that point and comma each serve once as decimal and once as
    // thousands separator.
    for (const Regional& r : {Regional::espana(), conPunto()}) {
        Regional::fijar(r);
        const QString s(r.separadorDecimal);
        // Picked around the limits of exact reading: leading zeros, outer blanks, long fractions,
        // and whole numbers of 15, 16 and 20 digits. 9007199254740993 is 2^53 + 1, the first whole
        // number a double cannot hold, so it shows whether rounding agrees.
        QStringList textos = {
            QStringLiteral("0"), QStringLiteral("007"), QStringLiteral("0000000"), QStringLiteral("1000001"),
            QStringLiteral("4200"), QStringLiteral("  42 "), QStringLiteral("\t12\n"),
            QStringLiteral("999999999999999"), QStringLiteral("9999999999999999"),
            QStringLiteral("99999999999999999999"), QStringLiteral("9007199254740993"),
            QStringLiteral("0") + s + QStringLiteral("1"), QStringLiteral("0") + s + QStringLiteral("3"),
            QStringLiteral("0012") + s + QStringLiteral("50"), QStringLiteral("12") + s + QStringLiteral("345"),
            QStringLiteral("999999999999") + s + QStringLiteral("99"),
            QStringLiteral("12345678901234") + s + QStringLiteral("5"),
            QStringLiteral("1") + s + QStringLiteral("00000000000001"),
            QStringLiteral("0") + s + QStringLiteral("000000000000001"),
            QStringLiteral("1") + s + QStringLiteral("000000000000001"),
            QStringLiteral("123456789") + s + QStringLiteral("123456789"),
        };
        // Every amount up to a thousand, and some large ones, in cents.
        for (qint64 n = 0; n <= 100000; ++n)
            textos << QString::number(n / 100) + s + QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
        // These have three decimals: 123456789012 becomes 123456789 and 012. The fill character
        // keeps the leading zeros, without which 012 would be read as 12 hundredths.
        for (qint64 n = 123456789012; n < 123456789012 + 3000; ++n)
            textos << QString::number(n / 1000) + s + QStringLiteral("%1").arg(n % 1000, 3, 10, QLatin1Char('0'));
        for (const QString& t : textos) {
            SCOPED_TRACE(t.toStdString());
            const std::optional<double> esperado = lecturaDeReferencia(t, r);
            // Makes sure the reference itself could read the text. ASSERT ends the test at the
            // first bad text, where EXPECT could report over a hundred thousand of them.
            ASSERT_TRUE(esperado.has_value());
            const std::optional<double> leido = TextoNumerico::valorRegional(t);
            ASSERT_TRUE(leido.has_value());
            ASSERT_EQ(*leido, *esperado); // the same double, bit for bit
        }
    }
}
