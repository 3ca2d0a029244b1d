/*
 * Checks how values become SQL text literals, how doubled apostrophes are undone, and how a
 * decimal text gets its point. strSQLTexto and strSQLEscapar share one table, since the second
 * must give what the first does without the outer quotes. Numbers are written with the regional
 * decimal separator, so the tests that need a point put it in force first.
 */
#include "SqlLiterales.h"

#include "Regional.h"
#include "Valor.h"

#include "TestSupport.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace {

// valor is a QVariant so that texts, numbers and null go through the same calls; literal includes
// the outer quotes.
struct CasoTexto {
    const char* nombre;
    QVariant valor;
    QString literal;
};

// Only builds the settings; they take effect once passed to Regional::fijar.
Regional conPunto()
{
    Regional r;
    r.separadorDecimal = QLatin1Char('.');
    r.separadorMiles = QLatin1Char(',');
    return r;
}

} // namespace

class SqlLiterales : public ZviTest {};

TEST_F(SqlLiterales, TextoQuotesDoublesApostrophesAndReplacesBars)
{
    // Null and empty text both give an empty literal. Doubles use the comma and turn to exponent
    // notation when large: 0.0001 is 0,0001 but 1e20 is 1E+20.
    const CasoTexto casos[] = {
        {"apostrofe", QStringLiteral("L'Hospitalet"), QStringLiteral("'L''Hospitalet'")},
        {"barra", QStringLiteral("a|b"), QStringLiteral("'a/b'")},
        {"vacio", QStringLiteral(""), QStringLiteral("''")},
        {"nulo", Valor::Nulo(), QStringLiteral("''")},
        {"barraYApostrofe", QStringLiteral("O'Brien|Hijos"), QStringLiteral("'O''Brien/Hijos'")},
        {"tresComillas", QStringLiteral("'''"), QStringLiteral("''''''''")},
        {"acentos", QStringLiteral("Peña «Cía»"), QStringLiteral("'Peña «Cía»'")},
        {"doble", 12.5, QStringLiteral("'12,5'")},
        {"doblePequeno", 0.0001, QStringLiteral("'0,0001'")},
        {"dobleGrande", 1e20, QStringLiteral("'1E+20'")},
        {"entero", 42, QStringLiteral("'42'")},
        {"noNumero", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("'nan'")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strSQLTexto(c.valor), c.literal);
        // Dropping the first and last character of the literal leaves the text that escaping alone
        // must give.
        EXPECT_EQ(Globals::strSQLEscapar(c.valor), c.literal.mid(1, c.literal.size() - 2));
    }
    // Three apostrophes doubled make 6, plus the 2 outer quotes; the count guards against a slip
    // in the literal above.
    EXPECT_EQ(Globals::strSQLTexto(QStringLiteral("'''")).size(), 8);
}

TEST_F(SqlLiterales, NumbersBecomeTextWithTheDecimalSeparatorInForce)
{
    Regional::fijar(conPunto());
    EXPECT_EQ(Globals::strSQLTexto(12.5), QStringLiteral("'12.5'"));
    EXPECT_EQ(Globals::strSQLEscapar(-0.25), QStringLiteral("-0.25"));
}

TEST_F(SqlLiterales, DesescaparCollapsesPairsFromTheLeft)
{
    // Each pair becomes one apostrophe and the result is not read again: of three, the first two
    // collapse and the third stays. A slash is not turned back into a bar, so texts with bars do
    // not survive the round trip.
    const struct {
        const char* nombre;
        QString texto;
        QString esperado;
    } casos[] = {
        {"par", QStringLiteral("L''Hospitalet"), QStringLiteral("L'Hospitalet")},
        {"tres", QStringLiteral("'''"), QStringLiteral("''")},
        {"cuatro", QStringLiteral("''''"), QStringLiteral("''")},
        {"suelta", QStringLiteral("O'Brien"), QStringLiteral("O'Brien")},
        {"barraSeQueda", QStringLiteral("a/b"), QStringLiteral("a/b")},
        {"vacio", QString(), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strSQLDesescapar(c.texto), c.esperado);
    }
    // Has both a lone apostrophe and pairs, which escaping doubles to four and undoing must bring
    // back to two.
    const QString original = QStringLiteral("D'Ors ''x''");
    EXPECT_EQ(Globals::strSQLDesescapar(Globals::strSQLEscapar(original)), original);
}

TEST_F(SqlLiterales, PuntoDecimalReplacesTheLocaleSeparatorOnly)
{
    EXPECT_EQ(Globals::strPuntoDecimal(QStringLiteral("1234,56")), QStringLiteral("1234.56"));
    EXPECT_EQ(Globals::strPuntoDecimal(QStringLiteral("-0,5")), QStringLiteral("-0.5"));
    EXPECT_EQ(Globals::strPuntoDecimal(QStringLiteral("17")), QStringLiteral("17"));
    EXPECT_EQ(Globals::strPuntoDecimal(QString()), QString());
    // Thousands separators are the caller's business.
    EXPECT_EQ(Globals::strPuntoDecimal(QStringLiteral("1.234,5")), QStringLiteral("1.234.5"));

    Regional::fijar(conPunto());
    // With the point in force there is nothing to replace, and the comma stays because it now
    // separates thousands.
    EXPECT_EQ(Globals::strPuntoDecimal(QStringLiteral("1234.56")), QStringLiteral("1234.56"));
    EXPECT_EQ(Globals::strPuntoDecimal(QStringLiteral("1,234.56")), QStringLiteral("1,234.56"));
}
