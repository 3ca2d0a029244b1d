/*
 * Checks the control digits of accounts, IBANs, documents and entities, the NIF, CIF and email
 * validators, and the routine that strips separators from an account. Most tests walk a table of
 * named cases with literal answers. The last two instead run pairs of routines that must agree on
 * awkward texts. Some routines also change the text they are given, which shows only when a test
 * passes a variable, since the tables pass temporaries.
 */
#include "DigitosControl.h"
#include "Failure.h"

#include "TestSupport.h"

class DigitosControl : public ZviTest {};

namespace {

// The first of the two digitos checks entidadOficina and the second checks cuenta, each on its
// own.
struct CasoCCC {
    const char* nombre;
    const char* entidadOficina;
    const char* cuenta;
    const char* digitos;
};

struct CasoTexto {
    const char* nombre;
    const char* entrada;
    const char* esperado;
};

struct CasoBool {
    const char* nombre;
    const char* entrada;
    bool esperado;
};

// Decodes UTF-8, so that a middle dot, two bytes in the literal, reaches the routine as one
// character. strCuentaSinGuiones counts positions and depends on that.
QString q(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST_F(DigitosControl, CuentaCCC)
{
    // Each digit is 11 minus the weighted sum modulo 11, with 11 written as 0 and 10 as 1. For
    // caixabank, 21000418 with weights 4, 8, 5, 10, 9, 7, 3, 6 sums 95, remainder 7, digit 4;
    // 0200051332 with weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 sums 105, remainder 6, digit 5. In
    // "resto uno da uno", 00000040 sums 12, remainder 1, and the 10 becomes 1.
    const CasoCCC casos[] = {
        {"caixabank", "21000418", "0200051332", "45"},
        {"dos ceros por resto cero", "20770024", "3102575766", "00"},
        {"santander", "00491500", "2110000001", "08"},
        {"banco propio", "91630001", "0000012345", "08"},
        {"otra entidad", "01821234", "0123456789", "81"},
        {"todo ceros", "00000000", "0000000000", "00"},
        {"resto uno da uno", "00000040", "1000000000", "11"},
        {"letra cuenta como cero", "21000418", "02000X1332", "40"}, // as 0200001332
        {"textos cortos cuentan ceros", "2100", "", "60"}, // 2*4 + 1*8 = 16 -> 6
        {"caracteres sobrantes no se leen", "21000418999", "020005133299", "45"},
        {"vacios", "", "", "00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strDigitosControl(q(c.entidadOficina), q(c.cuenta)), q(c.digitos));
    }
}

TEST_F(DigitosControl, IBAN)
{
    // The account is followed by 142800, that is ES as 14 and 28 plus two zeros, and the digits
    // are 98 minus the remainder by 97. All zeros leave 142800, remainder 16, so 82. A result
    // below ten keeps its leading zero, as in ES08.
    const CasoTexto casos[] = {
        {"caixabank", "21000418450200051332", "ES91"},
        {"ejemplo publicado", "20770024003102575766", "ES76"},
        {"cifra de control menor que diez", "01821234810123456789", "ES08"},
        {"todo ceros", "00000000000000000000", "ES82"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strDigitosIBAN(q(c.entrada)), q(c.esperado));
    }
    // Only digits are accepted, so an account with separators has to pass through
    // strCuentaSinGuiones first.
    for (const char* mala : {"2100041845020005133X", "2100 0418 45 0200051332"}) {
        SCOPED_TRACE(mala);
        try {
            Globals::strDigitosIBAN(q(mala));
            FAIL() << "nothing raised";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
        }
    }
}

TEST_F(DigitosControl, DigitosDeDocumento)
{
    // The digit is the number modulo 7: 42000000000 is a multiple of 7 and 1234 leaves 2, so the
    // first case gives 2. Twenty nines do not fit in 64 bits, yet the remainder must still be
    // exact.
    const CasoTexto documento[] = {
        {"codigo y numero", "42000001234", "2"},
        {"otro documento", "42123456789", "1"},
        {"multiplo de siete", "82001234567", "0"},
        {"ceros", "00000000000", "0"},
        {"texto largo exacto", "99999999999999999999", "1"},
        {"blancos alrededor", " 42000001234 ", "2"},
    };
    for (const auto& c : documento) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strDigitoControlDocumento(q(c.entrada)), q(c.esperado));
    }
    // Empty and blank texts raise a failure here, whereas strDigitoControlEntidad answers 0 for an
    // empty one.
    for (const char* malo : {"", "   ", "4200000123A", "42-0000"}) {
        SCOPED_TRACE(malo);
        EXPECT_THROW(Globals::strDigitoControlDocumento(q(malo)), Failure);
    }

    // Also modulo 7, but on the leading digits only: 12AB is read as 12, which leaves 5, and a
    // text that starts with a letter is read as 0.
    const CasoTexto entidad[] = {
        {"codigo propio", "9163", "0"},
        {"multiplo de siete", "0049", "0"},
        {"resto cinco", "12", "5"},
        {"solo cifras iniciales", "12AB", "5"},
        {"vacio", "", "0"},
        {"no empieza por cifra", "A12", "0"},
        {"maximo de 32 bits", "2147483647", "1"},
    };
    for (const auto& c : entidad) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strDigitoControlEntidad(q(c.entrada)), q(c.esperado));
    }
    // One above the largest signed 32-bit value, which the table has just accepted.
    try {
        Globals::strDigitoControlEntidad(QStringLiteral("2147483648"));
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::Overflow);
    }
}

TEST_F(DigitosControl, APlainDigitTextGivesTheDigitOfTheSameTextReadAsANumber)
{
    // Blanks around make the text go the way of any number the settings
    // write; the plain digits alone must give the same digit.
    QStringList textos{QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("0000000"), QStringLiteral("0000007"),
                       QStringLiteral("99999999999999999999"), QStringLiteral("123456789012345678901234567890")};
    // The numbers go from 1000000 to 9136287 in steps of 2713, so they keep seven digits. The step
    // leaves 4 modulo 7, so any seven texts in a row cover the digits 0 to 6.
    for (int n = 0; n < 3000; ++n)
        textos << QStringLiteral("4200%1").arg(1000000 + n * 2713 % 9000000, 7, 10, QLatin1Char('0'));
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(Globals::strDigitoControlDocumento(t),
                  Globals::strDigitoControlDocumento(QLatin1Char(' ') + t + QLatin1Char(' ')));
    }
}

TEST_F(DigitosControl, NIF)
{
    // The number modulo 23 picks the letter: 12345678 leaves 14, which is Z counting from T as 0.
    // Blanks at the ends are allowed, but the length is measured before trimming and may not pass
    // ten characters. That is why one trailing blank after 12345678Z is accepted and two are not.
    // Numbers starting with X, Y or Z are refused.
    const CasoBool casos[] = {
        {"dni con letra", "12345678Z", true},
        {"letra minuscula", "12345678z", true},
        {"letra equivocada", "12345678A", false},
        {"sin ceros a la izquierda", "1234567L", true},
        {"ceros", "00000000T", true},
        {"resto veintidos", "22E", true},
        {"solo letra", "T", false},
        {"vacio", "", false},
        {"blancos", "     ", false},
        {"nie X", "X1234567L", false},
        {"nie Y", "Y1234567X", false},
        {"nie Z", "Z1234567R", false},
        {"letras en el numero", "1234A678Z", false},
        {"once caracteres con blancos", "12345678Z  ", false},
        {"demasiado largo", "123456789012345Z", false},
        {"diez caracteres con blanco final", "12345678Z ", true},
        {"blanco inicial", " 12345678Z", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::blnValidarNIF(q(c.entrada)), c.esperado);
    }

    // A modifiable variable selects the overload that trims in place, so the caller's own text
    // changes.
    QString nif = QStringLiteral(" 12345678Z");
    EXPECT_TRUE(Globals::blnValidarNIF(nif));
    EXPECT_EQ(nif, QStringLiteral("12345678Z"));
    QString largo = QStringLiteral("  12345678Z ");
    EXPECT_FALSE(Globals::blnValidarNIF(largo));
    EXPECT_EQ(largo, QStringLiteral("  12345678Z ")) << "too long: left as it was";
}

TEST_F(DigitosControl, CIF)
{
    // The digits at even places are added to those at odd places doubled, with the two figures of
    // each double summed. For 5881850 that is 14 plus 15, 29, and the 1 missing to reach 30 is the
    // control, written as 1 or as A. A control of 0 is written as 0 or J. Either form is accepted
    // whatever the first letter, which is not examined.
    const CasoBool casos[] = {
        {"control en cifra", "A58818501", true},
        {"control en letra", "A5881850A", true},
        {"letra minuscula", "A5881850a", true},
        {"cifra equivocada", "A58818502", false},
        {"letra equivocada", "A5881850B", false},
        {"control cuatro o D", "B12345674", true},
        {"control cuatro en letra", "B1234567D", true},
        {"control cero o J", "B00000000", true},
        {"control cero en letra", "B0000000J", true},
        {"organismo", "Q2826000H", true},
        {"letra no examinada", "Z58818501", true},
        {"blanco inicial desplaza posiciones", " A58818501", false},
        {"blanco final", "A58818501 ", true},
        {"ocho caracteres", "A5881850", false},
        {"diez caracteres", "A588185011", false},
        {"letra dentro", "A58B18501", false},
        {"vacio", "", false},
        {"blancos", "         ", false},
    };
    // Blanks are not treated alike at both ends: a trailing one is ignored, while a leading one
    // shifts the positions and makes the check fail.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::blnValidarCIF(q(c.entrada)), c.esperado);
    }
}

TEST_F(DigitosControl, Email)
{
    // Empty or blank text passes, so a caller that requires an address must test for that itself.
    // Otherwise there must be exactly one @ and at least one dot, neither at an end, and the dot
    // may stand on either side of the @. Blanks around an address are not trimmed and make it
    // fail.
    const CasoBool casos[] = {
        {"vacio", "", true},
        {"solo blancos", "   ", true},
        {"correcto", "clientes@empresa.es", true},
        {"punto antes de la arroba", "ana.gil@empresa", true},
        {"blanco final", "clientes@empresa.es ", false},
        {"blanco inicial", " clientes@empresa.es", false},
        {"sin arroba", "clientes.empresa.es", false},
        {"dos arrobas", "a@b@empresa.es", false},
        {"arroba al principio", "@empresa.es", false},
        {"arroba al final", "clientes.es@", false},
        {"sin punto", "clientes@empresa", false},
        {"punto al principio", ".a@empresa.es", false},
        {"punto al final", "a@empresa.es.", false},
        {"asterisco", "a*b@empresa.es", false},
        {"barra", "a/b@empresa.es", false},
        {"barra invertida", "a\\b@empresa.es", false},
        {"blanco dentro", "a b@empresa.es", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::blnValidarEmail(q(c.entrada)), c.esperado);
    }
}

TEST_F(DigitosControl, CuentaSinGuiones)
{
    // Separators are removed by position, whatever they are: the characters after the groups of 4,
    // 4 and 2. A text of twenty digits is taken as already clean, but one of 23 digits loses its
    // fifth, tenth and thirteenth, as the last case shows.
    const CasoTexto casos[] = {
        {"guiones", "2100-0418-45-0200051332", "21000418450200051332"},
        {"puntos medios", "2100\u00B70418\u00B745\u00B70200051332", "21000418450200051332"},
        {"blancos", "2100 0418 45 0200051332", "21000418450200051332"},
        {"veinte cifras sin separadores", "21000418450200051332", "21000418450200051332"},
        {"vacio", "", ""},
        {"corto", "2100-04", "210004"},
        {"cualquier separador", "2100x0418y45z0200051332", "21000418450200051332"},
        {"solo cifras de otra longitud", "21000041804500200051332", "21000418450200051332"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::strCuentaSinGuiones(q(c.entrada)), q(c.esperado));
    }
    // The stripped account is returned and also written into the caller's variable.
    QString cuenta = QStringLiteral("2100-0418-45-0200051332");
    EXPECT_EQ(Globals::strCuentaSinGuiones(cuenta), QStringLiteral("21000418450200051332"));
    EXPECT_EQ(cuenta, QStringLiteral("21000418450200051332"));
}

namespace {

// What a check gives: its answer, or the number of the failure it raised.
template <typename Fn>
QString resultado(Fn&& comprobar)
{
    try {
        return comprobar() ? QStringLiteral("si") : QStringLiteral("no");
    } catch (const Failure& f) {
        // The number is part of the answer, so two checks agree only when they raise the same
        // failure. Other exception types are not caught.
        return QStringLiteral("fallo %1").arg(f.number());
    }
}

// Texts a send file or a window can bring: blanks, letters, signs,
// separators, characters beyond ASCII, empty and over-long ones.
const QStringList& textosRaros()
{
    // Static, so the list is built once and the references the loops hold into it stay valid.
    static const QStringList textos{QString(), QStringLiteral(" "), QStringLiteral("0"), QStringLiteral("7"),
                                    QStringLiteral("9"), QStringLiteral("00"), QStringLiteral("08"),
                                    QStringLiteral("45"), QStringLiteral("4"), QStringLiteral(" 4"),
                                    QStringLiteral("4 "), QStringLiteral("A"), QStringLiteral("-1"),
                                    QStringLiteral("+3"), QStringLiteral("1,5"), QStringLiteral("1.000"),
                                    QStringLiteral("9012"), QStringLiteral("9163"), QStringLiteral("21000418"),
                                    QStringLiteral("0200051332"), QStringLiteral("0000001"),
                                    QStringLiteral("02000X1332"), QStringLiteral("12AB"),
                                    QString::fromUtf8("١٢٣"), QString::fromUtf8("ñ9"), QStringLiteral("\t12\n"),
                                    QString(QChar(0x00A0)) + QStringLiteral("12"), QStringLiteral("2147483647"),
                                    QStringLiteral("2147483648"), QStringLiteral("99999999999999999999999999"),
                                    QStringLiteral("12345678Z"), QStringLiteral("C1"), QStringLiteral("   ")};
    return textos;
}

} // namespace

TEST_F(DigitosControl, TheChecksMadeWithoutATextAnswerAsTheTextsCompared)
{
    // Every pair and trio of awkward texts, against the comparison of the
    // texts the checks make.
    const QStringList& t = textosRaros();
    // The cost grows with the cube of the list: its 33 texts make 35937 trios.
    for (const QString& digito : t) {
        for (const QString& a : t) {
            SCOPED_TRACE(QStringLiteral("[%1] [%2]").arg(digito, a).toStdString());
            // The plain comparison works out the digit first and raises even when digito could
            // never match. The direct check must do the same: for 2147483648 it has to overflow
            // and not simply answer no.
            EXPECT_EQ(resultado([&] { return Globals::blnDigitoControlEntidadIgual(digito, a); }),
                      resultado([&] { return digito == Globals::strDigitoControlEntidad(a); }));
            for (const QString& b : t) {
                SCOPED_TRACE(b.toStdString());
                EXPECT_EQ(resultado([&] { return Globals::blnDigitosControlIguales(digito, a, b); }),
                          resultado([&] { return digito == Globals::strDigitosControl(a, b); }));
                // The parts arrive separately but must count as one joined text: blanks at its
                // outer ends surround the number, while blanks where the parts meet fall inside
                // it.
                EXPECT_EQ(resultado([&] { return Globals::blnDigitoControlDocumentoIgual(digito, a, b); }),
                          resultado([&] { return digito == Globals::strDigitoControlDocumento(a + b); }));
            }
        }
    }
}

TEST_F(DigitosControl, ANIFLeftAsItWasIsCheckedAsTheOneTrimmedInPlace)
{
    // A copy, so the texts added here do not reach the shared list.
    QStringList nifs = textosRaros();
    nifs << QStringLiteral("12345678z") << QStringLiteral(" 12345678Z ") << QStringLiteral("00000000T")
         << QStringLiteral("0T") << QStringLiteral("T") << QStringLiteral("1.234.567L") << QStringLiteral("1234567,4L")
         << QStringLiteral("1234567,5L") << QStringLiteral("-12345678Z") << QStringLiteral("+12345678Z")
         << QStringLiteral(" 1234 5678Z") << QStringLiteral("\t12345678Z") << QStringLiteral("12345678\tZ")
         << QStringLiteral("123456789Z1") << QStringLiteral("X1234567L") << QStringLiteral("1234567XL")
         << QString::fromUtf8("12345678ñ") << QString::fromUtf8("١٢٣٤٥٦٧٨Z") << QStringLiteral("A58818501");
    // One number with each of the 23 letters: 1234567 leaves 19 modulo 23, so only L is right.
    for (int n = 0; n < 23; ++n)
        nifs << QStringLiteral("1234567") + QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE").at(n);
    for (const QString& nif : std::as_const(nifs)) {
        SCOPED_TRACE(nif.toStdString());
        // The const nif selects the overload that leaves its text alone, and this copy the one
        // that trims in place. Trimming a copy also keeps the order in which the two calls are
        // evaluated from mattering.
        QString enSitio = nif;
        EXPECT_EQ(Globals::blnValidarNIF(nif), Globals::blnValidarNIF(enSitio));
    }
}
