/*
 * Checks how amounts, numbers and dates become the text shown on the screen, and how such text is
 * read back. Tables pair values with their expected text, covering rounding, sign and blanks. Text
 * that cannot be read gives an empty optional for amounts and numbers and an invalid QDate for
 * dates, so callers must test the result before using it.
 */
#include "FormatoPantalla.h"

#include "TestSupport.h"

namespace {

class FormatoPantallaTest : public ZviTest {};

TEST_F(FormatoPantallaTest, AmountsFromCentsAndFromQueryValues)
{
    // The argument is in cents: 123456789 is 1.234.567,89. Below one euro the zero before the
    // comma and the sign are kept.
    EXPECT_EQ(FormatoPantalla::importe(Importe::deCentimos(123456789)), "1.234.567,89");
    EXPECT_EQ(FormatoPantalla::importe(Importe::deCentimos(-50)), "-0,50");
    EXPECT_EQ(FormatoPantalla::importe(Importe::deCentimos(0)), "0,00");
    EXPECT_EQ(FormatoPantalla::importeEuros(1234.5), "1.234,50");

    // The type held decides the reading: numbers are euros, not cents, so 12 gives "12,00", while
    // text may use a decimal comma or point. Null, blanks and words give an empty text, not
    // "0,00".
    const struct {
        const char* nombre;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {"euros en double", QVariant(1234.5), "1.234,50"},
        {"entero", QVariant(qint64(12)), "12,00"},
        {"texto ya formateado", QVariant(QStringLiteral("1.234,5")), "1.234,50"},
        {"texto con punto decimal", QVariant(QStringLiteral("1234.56")), "1.234,56"},
        {"nulo", QVariant(), ""},
        {"en blanco", QVariant(QStringLiteral("  ")), ""},
        {"palabras", QVariant(QStringLiteral("abc")), ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatoPantalla::importeDeValor(c.valor), QString::fromUtf8(c.texto)) << c.nombre;
}

TEST_F(FormatoPantallaTest, TotalsAreSummedInCentsFromWhatCellsShow)
{
    Importe total;
    // Cells that give no amount are skipped. In cents the rest is 1000 + 1000 + 1 + 100099 =
    // 102100, with no rounding error from doubles.
    for (const char* celda : {"10,00", "10,00", "0,01", "", "1.000,99"})
        if (auto i = FormatoPantalla::leerImporte(QString::fromLatin1(celda)))
            total += *i;
    EXPECT_EQ(total.centimos(), 102100);
    EXPECT_EQ(FormatoPantalla::importe(total), "1.021,00");
    EXPECT_FALSE(FormatoPantalla::leerImporte(QStringLiteral("x")));
}

TEST_F(FormatoPantallaTest, NumbersWithTheCellsSeparators)
{
    // Rounding comes before the sign and the grouping: -0.001 at two decimals is "0,00" without a
    // minus, and 999.5 at none becomes "1000".
    const struct {
        double valor;
        int decimales;
        char decimal;
        char miles;
        const char* texto;
    } casos[] = {
        {1234.567, 2, ',', '.', "1.234,57"}, {-1234567.5, 1, ',', '.', "-1.234.567,5"}, {-0.001, 2, ',', '.', "0,00"},
        {5, 0, ',', 0, "5"},                 {999.5, 0, ',', 0, "1000"},                {12.3, 2, '.', ',', "12.30"},
    };
    for (const auto& c : casos) {
        // A 0 in the table means no grouping and is passed as a null QChar.
        const QChar miles = c.miles ? QChar::fromLatin1(c.miles) : QChar();
        const QString t = FormatoPantalla::numero(c.valor, c.decimales, QChar::fromLatin1(c.decimal), miles);
        EXPECT_EQ(t, QString::fromLatin1(c.texto)) << c.valor;
        // Checks that the text can be read back, not that the value is equal: 1234.567 was shown
        // as "1.234,57" and has lost a digit.
        const auto leido = FormatoPantalla::leerNumero(t, QChar::fromLatin1(c.decimal), miles);
        ASSERT_TRUE(leido) << c.texto;
    }
    EXPECT_FALSE(FormatoPantalla::leerNumero(QStringLiteral("1,2,3"), QLatin1Char(','), QLatin1Char('.')));
    EXPECT_FALSE(FormatoPantalla::leerNumero(QString(), QLatin1Char(','), QLatin1Char('.')));
}

TEST_F(FormatoPantallaTest, DatesInEachOrderAndImpossibleDatesRefused)
{
    // Day and month are both 12 or less, so swapping them would give another valid date and show
    // up in the text.
    const QDate d(2024, 3, 5);
    EXPECT_EQ(FormatoPantalla::fecha(d, DateFormat::DDMMYY, QLatin1Char('/')), "05/03/2024");
    EXPECT_EQ(FormatoPantalla::fecha(d, DateFormat::MMDDYY, QLatin1Char('-')), "03-05-2024");
    EXPECT_EQ(FormatoPantalla::fecha(d, DateFormat::YYMMDD, QLatin1Char('.')), "2024.03.05");
    EXPECT_EQ(FormatoPantalla::fecha(QDate()), "");
    EXPECT_EQ(FormatoPantalla::fecha(d), "05/03/2024");
    // Only the day-first flag changes; the slash still comes from the Spanish settings.
    Regional usa = Regional::espana();
    usa.diaPrimero = false;
    EXPECT_EQ(FormatoPantalla::fecha(d, usa), "03/05/2024");

    EXPECT_EQ(FormatoPantalla::leerFecha(QStringLiteral("5/3/2024"), DateFormat::DDMMYY, QLatin1Char('/')), d);
    EXPECT_EQ(FormatoPantalla::leerFecha(QStringLiteral("03/05/2024"), DateFormat::MMDDYY, QLatin1Char('/')), d);
    // 31 February must be refused, not carried over into March.
    EXPECT_FALSE(FormatoPantalla::leerFecha(QStringLiteral("31/02/2024"), DateFormat::DDMMYY, QLatin1Char('/')).isValid());
    EXPECT_FALSE(FormatoPantalla::leerFecha(QStringLiteral("05/03"), DateFormat::DDMMYY, QLatin1Char('/')).isValid());
    EXPECT_FALSE(FormatoPantalla::leerFecha(QStringLiteral("aa/03/2024"), DateFormat::DDMMYY, QLatin1Char('/')).isValid());
}

} // namespace
