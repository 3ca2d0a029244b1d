/*
 * Checks how amounts and whole numbers become Spanish words and how unit names form their plural.
 * An amount enters as text in the regional notation and comes out as sign, whole part, unit and,
 * when there are any, "con" and the cents. The gender of the number follows flags or an ending
 * given by the caller, while the count of millions stays masculine. Text that is not a number, or
 * a whole part of more than twelve digits, has to raise Failure.
 */
#include "ImporteEnLetra.h"

#include "Failure.h"
#include "Regional.h"

#include "TestSupport.h"

namespace {

// entrada is the number in the regional notation and letras the exact wording expected; both are
// UTF-8.
struct Caso {
    const char* nombre;
    const char* entrada;
    const char* letras;
};

// Accented words are compared character by character, so the literals must be decoded as UTF-8 on
// both sides.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Fixes the usual arguments: width 0 for no padding or cutting, two decimals, and 1 for both
// gender flags, which makes unit and cents masculine.
QString euros(const QString& importe)
{
    return Globals::strImporteEnLetra(importe, 0, 2, u8("euro"), u8("céntimo"), 1, 1);
}

} // namespace

class ImporteEnLetra : public ZviTest {};

TEST_F(ImporteEnLetra, EurosAndCentsInStandardSpanish)
{
    // Cents are read as two digits, so 1,5 has fifty and 0,05 has five; 0,001 rounds to none and
    // the "con" part disappears. "de" appears only when nothing follows the millions: 1000000 is
    // "un millón de euros", 1001000 is "un millón mil euros". A thousand is plain "mil", never "un
    // mil". The sign is kept even over a zero whole part, as in -0,5, and empty text gives empty
    // text.
    const Caso casos[] = {
        {"uno", "1", "un euro"},
        {"unoConMedio", "1,5", "un euro con cincuenta céntimos"},
        {"unCentimo", "1,01", "un euro con un céntimo"},
        {"cero", "0", "cero euros"},
        {"soloCentimos", "0,05", "cero euros con cinco céntimos"},
        {"redondeaACero", "0,001", "cero euros"},
        {"diez", "10", "diez euros"},
        {"once", "11", "once euros"},
        {"quince", "15", "quince euros"},
        {"dieciseis", "16", "dieciséis euros"},
        {"diecisiete", "17", "diecisiete euros"},
        {"diecinueve", "19", "diecinueve euros"},
        {"veinte", "20", "veinte euros"},
        {"veintiuno", "21", "veintiún euros"},
        {"veintidos", "22", "veintidós euros"},
        {"veintitres", "23", "veintitrés euros"},
        {"veintiseis", "26", "veintiséis euros"},
        {"veintinueve", "29", "veintinueve euros"},
        {"treintaYUno", "31", "treinta y un euros"},
        {"noventa", "90", "noventa euros"},
        {"noventaYNueve", "99,99", "noventa y nueve euros con noventa y nueve céntimos"},
        {"cien", "100", "cien euros"},
        {"cientoUno", "101", "ciento un euros"},
        {"cientoQuince", "115", "ciento quince euros"},
        {"doscientos", "200", "doscientos euros"},
        {"quinientos", "555", "quinientos cincuenta y cinco euros"},
        {"setecientos", "700", "setecientos euros"},
        {"novecientos", "900", "novecientos euros"},
        {"mil", "1000", "mil euros"},
        {"milUno", "1001", "mil un euros"},
        {"veintiunMil", "21000", "veintiún mil euros"},
        {"veintidosMil", "22000", "veintidós mil euros"},
        {"dieciseisMil", "16000", "dieciséis mil euros"},
        {"cienMil", "100000", "cien mil euros"},
        {"cientoUnMil", "101000", "ciento un mil euros"},
        {"unMillon", "1000000", "un millón de euros"},
        {"unMillonConCentimos", "1000000,21", "un millón de euros con veintiún céntimos"},
        {"unMillonMil", "1001000", "un millón mil euros"},
        {"unMillonUno", "1000001", "un millón un euros"},
        {"unMillonYMedio", "1500000", "un millón quinientos mil euros"},
        {"dosMillones", "2000000", "dos millones de euros"},
        {"dosMillonesMilUno", "2001001", "dos millones mil un euros"},
        {"veintiunMillones", "21000000", "veintiún millones de euros"},
        {"milMillones", "1000000000", "mil millones de euros"},
        {"milMillonesMil", "1000001000", "mil millones mil euros"},
        {"milUnMillones", "1001000000", "mil un millones de euros"},
        {"maximo", "999999999999",
            "novecientos noventa y nueve mil novecientos noventa y nueve millones "
            "novecientos noventa y nueve mil novecientos noventa y nueve euros"},
        {"ejemplo", "1234,56", "mil doscientos treinta y cuatro euros con cincuenta y seis céntimos"},
        {"conMiles", "1.234,56", "mil doscientos treinta y cuatro euros con cincuenta y seis céntimos"},
        {"treintaConVeintiuno", "30,21", "treinta euros con veintiún céntimos"},
        {"negativo", "-3", "menos tres euros"},
        {"menosUno", "-1", "menos un euro"},
        {"negativoSoloCentimos", "-0,5", "menos cero euros con cincuenta céntimos"},
        {"negativoSinEntero", "-,5", "menos cero euros con cincuenta céntimos"},
        {"vacio", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(euros(u8(c.entrada)), u8(c.letras));
    }
}

TEST_F(ImporteEnLetra, FeminineNumbersKeepMillionsMasculine)
{
    // The ending "a" reaches units, hundreds and thousands, but not the count before "millones",
    // since millón is a masculine noun. So 200000200 mixes both: "doscientos millones doscientas".
    const Caso casos[] = {
        {"una", "1", "una"},
        {"veintiuna", "21", "veintiuna"},
        {"doscientasUna", "201", "doscientas una"},
        {"mil", "1000", "mil"},
        {"veintiunaMil", "21000", "veintiuna mil"},
        {"doscientasMil", "200000", "doscientas mil"},
        {"unMillon", "1000000", "un millón"},
        {"unMillonMil", "1001000", "un millón mil"},
        {"dosMillonesDoscientasMil", "2200000", "dos millones doscientas mil"},
        {"veintiunMillones", "21000000", "veintiún millones"},
        {"trescientosMillones", "300000000", "trescientos millones"},
        {"doscientosMillonesDoscientas", "200000200", "doscientos millones doscientas"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strNumeroEnLetra(u8(c.entrada), u8("a")), u8(c.letras));
    }
}

TEST_F(ImporteEnLetra, NumeroEnLetraEdgeValues)
{
    // The fraction is dropped before the sign is worded, so -0,5 is "cero" without "menos", unlike
    // the same value as an amount. Empty text is "cero" here but stays empty as an amount. With no
    // ending given, one takes the short form used before a noun: 21 is "veintiún".
    const Caso casos[] = {
        {"vacio", "", "cero"},
        {"cero", "0", "cero"},
        {"fraccion", "0,5", "cero"},
        {"negativoFraccion", "-0,5", "cero"},
        {"negativo", "-21", "menos veintiún"},
        {"uno", "1", "un"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strNumeroEnLetra(u8(c.entrada), QString()), u8(c.letras));
    }
    // Any other ending is kept as given.
    EXPECT_EQ(Globals::strNumeroEnLetra(u8("21"), u8("o")), u8("veintiuno"));
}

TEST_F(ImporteEnLetra, GenderOfUnitAndSubUnit)
{
    // The last two arguments are the gender flags, first for the unit and then for the cents; 0
    // makes the unit feminine.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("1"), 0, 2, u8("peseta"), u8("centésima"), 0, 0), u8("una peseta"));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("200,21"), 0, 2, u8("peseta"), u8("centésima"), 0, 2),
        u8("doscientas pesetas con veintiuna centésimas"));
    // The feminine unit does not reach "dos millones", and "de" is still put before the unit.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("2000000"), 0, 2, u8("peseta"), u8("centésima"), 0, 0),
        u8("dos millones de pesetas"));
    // Cents are masculine only for a flag of exactly 1; the unit for any flag but 0.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("201,01"), 0, 2, u8("euro"), u8("céntimo"), -1, 1),
        u8("doscientos un euros con un céntimo"));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("0,21"), 0, 2, u8("euro"), u8("centésima"), 1, -1),
        u8("cero euros con veintiuna centésimas"));
}

TEST_F(ImporteEnLetra, GenderChangesBetweenCallsLeaveNoTrace)
{
    // Alternating genders, with the tables prepared in between: each call
    // words its own gender only.
    const struct {
        // The cases depend on their order, since each one is meant to expose a gender left over
        // from the case before it.
        const char* nombre;
        const char* importe;
        int masculino;
        const char* letras;
    } llamadas[] = {
        {"femenino", "221", 0, "doscientas veintiuna pesetas"},
        {"masculino tras femenino", "221", 1, "doscientos veintiún euros"},
        {"femenino otra vez", "1", 0, "una peseta"},
        {"masculino otra vez", "1", 1, "un euro"},
    };
    for (const auto& c : llamadas) {
        SCOPED_TRACE(c.nombre);
        // The unit name follows the flag, so that the wording expected stays grammatical.
        const QString unidad = c.masculino ? u8("euro") : u8("peseta");
        EXPECT_EQ(Globals::strImporteEnLetra(u8(c.importe), 0, 2, unidad, u8("céntimo"), c.masculino, 1), u8(c.letras));
        // Preparing the tables again between calls must not undo or fix a gender for the next one.
        Globals::InicializarLetras();
    }
    // The same number in both genders, back to back and straight after the loop, checks that
    // strNumeroEnLetra is free of leftovers too.
    EXPECT_EQ(Globals::strNumeroEnLetra(u8("201"), u8("a")), u8("doscientas una"));
    EXPECT_EQ(Globals::strNumeroEnLetra(u8("201"), QString()), u8("doscientos un"));
}

TEST_F(ImporteEnLetra, WidthDecimalsAndNames)
{
    // A width above 0 gives a text of exactly that length: "cien euros" has 10 characters and gets
    // 10 blanks on the right for 20, while a width of 4 cuts it to "cien".
    EXPECT_EQ(Globals::strImporteEnLetra(u8("100"), 20, 2, u8("euro"), u8("céntimo"), 1, 1), u8("cien euros          "));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("100"), 4, 2, u8("euro"), u8("céntimo"), 1, 1), u8("cien"));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("1,5"), 0, 0, u8("euro"), u8("céntimo"), 1, 1), u8("un euro"));
    // With one decimal the digit is worded as it stands, so 1,5 has five cents here and not fifty.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("1,5"), 0, 1, u8("euro"), u8("céntimo"), 1, 1),
        u8("un euro con cinco céntimos"));
    // The 5 in the second place is not rounded up to one tenth, so no cents are left to word.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("1,05"), 0, 1, u8("euro"), u8("céntimo"), 1, 1), u8("un euro"));
    // A negative number of decimals acts like 0 and leaves the cents out.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("1,5"), 0, -3, u8("euro"), u8("céntimo"), 1, 1), u8("un euro"));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("3"), 0, 2, u8("  euro  "), u8("céntimo"), 1, 1), u8("tres euros"));
    // Without a unit name only the number remains, with no trailing blank and, after round
    // millions, no "de".
    EXPECT_EQ(Globals::strImporteEnLetra(u8("3"), 0, 2, QString(), QString(), 1, 1), u8("tres"));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("1000000"), 0, 2, QString(), QString(), 1, 1), u8("un millón"));
    // The cents still follow "con" when the unit has no name.
    EXPECT_EQ(Globals::strImporteEnLetra(u8("3,5"), 0, 2, QString(), u8("céntimo"), 1, 1),
        u8("tres con cincuenta céntimos"));
    EXPECT_EQ(Globals::strImporteEnLetra(u8("2"), 0, 2, u8("dólar"), u8("centavo"), 1, 1), u8("dos dólares"));
}

TEST_F(ImporteEnLetra, ReadsTheDecimalSeparatorInForce)
{
    // Both separators are set together so that point and comma swap roles and neither stands for
    // two things. They must be in force before the amount is read.
    Regional r;
    r.separadorDecimal = QLatin1Char('.');
    r.separadorMiles = QLatin1Char(',');
    Regional::fijar(r);
    EXPECT_EQ(euros(u8("1234.56")), u8("mil doscientos treinta y cuatro euros con cincuenta y seis céntimos"));
    EXPECT_EQ(euros(u8("0.05")), u8("cero euros con cinco céntimos"));
}

TEST_F(ImporteEnLetra, AmountsThatCannotBeWordedAreFailures)
{
    // Blanks are a type mismatch, although empty text is accepted as an amount. The upper limit is
    // twelve digits, so 1000000000000 is the first whole number to overflow. 1E300 fits a double
    // and 1E999 does not, yet both have to report Overflow.
    const struct {
        const char* nombre;
        const char* importe;
        long numero;
    } casos[] = {
        {"letras", "abc", ErrNum::TypeMismatch},
        {"blancos", "   ", ErrNum::TypeMismatch},
        {"nan", "NaN", ErrNum::TypeMismatch},
        {"trece", "1000000000000", ErrNum::Overflow},
        {"enorme", "1E300", ErrNum::Overflow},
        {"fueraDeDouble", "1E999", ErrNum::Overflow},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            euros(u8(c.importe));
            // ADD_FAILURE records the miss and goes on, so the remaining cases still run; FAIL
            // would end the test here.
            ADD_FAILURE() << "nothing raised";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), c.numero);
        }
    }
    EXPECT_THROW(Globals::strNumeroEnLetra(u8("abc"), QString()), Failure);
    EXPECT_THROW(Globals::strNumeroEnLetra(u8("1000000000000"), QString()), Failure);
    // A number of decimals far out of range is refused, although the amount itself could be
    // worded.
    EXPECT_THROW(Globals::strImporteEnLetra(u8("1,5"), 0, 1000, u8("euro"), u8("céntimo"), 1, 1), Failure);
}

TEST_F(ImporteEnLetra, PluralOfUnitNames)
{
    // Only a number equal to 1, also written 1,0, returns the word untouched, with whatever blanks
    // it had. Other input, even empty or not numeric, gives the plural with one blank on each
    // side. A final lower-case vowel takes "s" and other endings take "es". A word that is empty
    // or blank comes back as it was.
    const struct {
        const char* nombre;
        const char* numero;
        const char* palabra;
        // True puts every word of the name in the plural; false changes just the last one.
        bool todas;
        const char* resultado;
    } casos[] = {
        {"singular", "1", "euro", false, "euro"},
        {"singularEnvuelto", "1", " euro ", false, " euro "},
        {"singularDecimal", "1,0", "euro", false, "euro"},
        {"vocal", "2", "euro", false, " euros "},
        {"consonante", "2", "dólar", false, " dólares "},
        {"numeroVacio", "", "euro", false, " euros "},
        {"cero", "0", "céntimo", false, " céntimos "},
        {"palabraEnBlanco", "2", "  ", false, "  "},
        {"palabraVacia", "2", "", false, ""},
        {"cadaPalabra", "2", "libra esterlina", true, " libras esterlinas "},
        {"soloLaUltima", "2", "libra esterlina", false, " libra esterlinas "},
        {"mayusculas", "2", "EURO", false, " EUROes "},
        {"numeroNoNumerico", "x", "euro", false, " euros "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strPlural(u8(c.numero), u8(c.palabra), c.todas), u8(c.resultado));
    }
}
