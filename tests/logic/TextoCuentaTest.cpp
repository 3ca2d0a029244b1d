/*
 * Checks how account texts are converted between their stored, shown and pasted forms. conPuntos
 * and sinSeparadores turn twenty digits into dotted groups of 4, 4, 2 and 10 and back. pegada
 * recognises a whole pasted account, with or without its IBAN start, and pegadaEnCaja tidies a
 * fragment for a single box.
 */
#include "TextoCuenta.h"

#include <gtest/gtest.h>

TEST(TextoCuenta, ShownFormAndBack)
{
    struct Caso {
        const char* nombre;
        QString guardada;
        QString mostrada;
    };
    // The dots are placed whatever the length, so an empty account still shows three of them and a
    // single blank keeps its place before them.
    const Caso casos[] = {
        {"twenty digits", QStringLiteral("21000418450200051332"), QStringLiteral("2100·0418·45·0200051332")},
        {"one blank", QStringLiteral(" "), QStringLiteral(" ···")},
        {"empty", QString(), QStringLiteral("···")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(TextoCuenta::conPuntos(c.guardada), c.mostrada);
    }
    EXPECT_EQ(TextoCuenta::sinSeparadores(QStringLiteral("2100·0418·45·0200051332")), QStringLiteral("21000418450200051332"));
    // Drops the characters at positions 4, 9 and 12, counted from zero, here a dash, a slash and a
    // blank.
    EXPECT_EQ(TextoCuenta::sinSeparadores(QStringLiteral("2100-0418/45 0200051332")), QStringLiteral("21000418450200051332"))
        << "by position, whatever the separators";
    EXPECT_EQ(TextoCuenta::sinSeparadores(QString()), QString());
}

TEST(TextoCuenta, AWholeAccountPasted)
{
    const QString c = QStringLiteral("21000418450200051332");
    struct Caso {
        const char* nombre;
        QString pegado;
        bool entera;
        QString iban;
    };
    // Blanks, dashes and dots are ignored, and what remains must be twenty digits, or those twenty
    // after two letters and two digits. So "91" before the account is refused, as is a twentieth
    // character that is a letter.
    const Caso casos[] = {
        {"twenty digits", c, true, QString()},
        {"in groups with blanks", QStringLiteral(" 2100 0418 45 0200051332\n"), true, QString()},
        {"as shown, with middle dots", QStringLiteral("2100·0418·45·0200051332"), true, QString()},
        {"with dashes", QStringLiteral("2100-0418-45-0200051332"), true, QString()},
        {"after its IBAN", QStringLiteral("es91") + c, true, QStringLiteral("ES91")},
        {"an IBAN in groups of four", QStringLiteral("ES91 2100 0418 4502 0005 1332"), true, QStringLiteral("ES91")},
        {"a digit short", c.left(19), false, QString()},
        {"a digit more", c + QStringLiteral("1"), false, QString()},
        {"a letter inside", QStringLiteral("2100041845020005133A"), false, QString()},
        {"an IBAN without its country", QStringLiteral("91") + c, false, QString()},
        {"empty", QString(), false, QString()},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // Filled beforehand so that an accepted paste must overwrite both: a plain account has to
        // clear the IBAN, not leave it alone. After a refusal their contents are not checked.
        QString cuenta = QStringLiteral("x");
        QString iban = QStringLiteral("x");
        EXPECT_EQ(TextoCuenta::pegada(k.pegado, cuenta, iban), k.entera);
        if (k.entera) {
            EXPECT_EQ(cuenta, c);
            EXPECT_EQ(iban, k.iban);
        }
    }
}

// A part of an account pasted into one of its boxes: a copied line's end
// and the blanks around it go, and a box of digits takes only the digits.
TEST(TextoCuenta, APartPastedIntoOneBox)
{
    // With `soloCifras` letters vanish, so "ab1" leaves "1" and "abc" leaves nothing; without it
    // only the surrounding blanks and line ends go.
    const struct {
        const char* nombre;
        QString pegado;
        bool soloCifras;
        QString caja;
    } casos[] = {
        {"an office with its line's end", QStringLiteral("0418\n"), true, QStringLiteral("0418")},
        {"an office with blanks around it", QStringLiteral("\t0418 "), true, QStringLiteral("0418")},
        {"letters and a digit", QStringLiteral("ab1"), true, QStringLiteral("1")},
        {"nothing but letters", QStringLiteral("abc"), true, QString()},
        {"an IBAN's start, its letters kept", QStringLiteral(" ES91\r\n"), false, QStringLiteral("ES91")},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        EXPECT_EQ(TextoCuenta::pegadaEnCaja(k.pegado, k.soloCifras), k.caja);
    }
}
