/*
 * Checks the current password encoding as a reversible mapping over the Windows-1252 characters,
 * and the older one as a mapping that drops what it does not accept. No encoded text is written
 * out: the tests state properties, such as encoding twice giving the original, or compare the
 * older routine with the current one. The older routine also takes the administrator password as
 * an argument and gives that one text back as it is.
 */
#include "CodePage.h"
#include "CodificarPassword.h"

#include "TestSupport.h"

class CodificarPassword : public ZviTest {};

namespace {
// The capital S matters: the older encoding drops capitals, so getting this text back whole can
// only come from its special case.
const QString kAdministrador = QStringLiteral("Supervisorial");

// The bytes are decoded and not cast, because codes 128 to 159 differ from Unicode: byte 0x80
// becomes the euro sign U+20AC.
QString todosLosBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return CodePage::deWindows1252(bytes);
}
} // namespace

TEST_F(CodificarPassword, EsSuPropiaInversaSobreLos256Bytes)
{
    const QString todos = todosLosBytes();
    // The test stops here on a short text, since mid would then give empty strings, which pass the
    // loop below without checking anything.
    ASSERT_EQ(todos.size(), 256);
    const QString codificado = Tools::strCodificarPassword(todos);
    EXPECT_EQ(codificado.size(), 256);
    EXPECT_EQ(Tools::strCodificarPassword(codificado), todos);
    // Each character on its own, so that a pair mapped into one value shows.
    for (int b = 0; b < 256; ++b) {
        const QString c = todos.mid(b, 1);
        EXPECT_EQ(Tools::strCodificarPassword(Tools::strCodificarPassword(c)), c) << "byte " << b;
    }
}

TEST_F(CodificarPassword, CambiaLetrasYCifrasYDejaLosControles)
{
    const QString letrasYCifras = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QString codificado = Tools::strCodificarPassword(letrasYCifras);
    // Both texts are indexed with the same i below, so unequal sizes have to end the test.
    ASSERT_EQ(codificado.size(), letrasYCifras.size());
    for (qsizetype i = 0; i < letrasYCifras.size(); ++i)
        EXPECT_NE(codificado[i], letrasYCifras[i]) << "character " << letrasYCifras.mid(i, 1).toStdString();

    // Takes both ends of the low control range, tab and line feed inside it, and 0x7F. Zero is
    // absent because fromUtf8 stops at it.
    const QString controles = QString::fromUtf8("\x01\x09\x0A\x1F\x7F");
    EXPECT_EQ(Tools::strCodificarPassword(controles), controles);
    EXPECT_EQ(Tools::strCodificarPassword(QString()), QString());
    EXPECT_EQ(Tools::strCodificarPasswordSinError(QString()), QString());
    EXPECT_EQ(Tools::strCodificarPasswordAnt(QString(), kAdministrador), QString());
}

TEST_F(CodificarPassword, CaracteresFueraDeWindows1252)
{
    // "ł", "日" and an emoji have no Windows-1252 byte: each counts as "?".
    const QString ajeno = QString::fromUtf8("clave\u0142\u65E5\U0001F600");
    const QString codificado = Tools::strCodificarPassword(ajeno);
    // The emoji is two UTF-16 units but counts as one "?", so the expected text has eight
    // characters, not nine.
    const QString comoInterrogacion = Tools::strCodificarPassword(QStringLiteral("clave???"));
    EXPECT_EQ(codificado, comoInterrogacion);
    EXPECT_EQ(Tools::strCodificarPasswordSinError(ajeno), comoInterrogacion);
    // The older encoding drops the three foreign characters, where the current one turns them into
    // "?".
    EXPECT_EQ(Tools::strCodificarPasswordAnt(ajeno, kAdministrador), Tools::strCodificarPasswordAnt(QStringLiteral("clave"), kAdministrador));
    // The euro sign belongs to the page and comes back.
    const QString euro = QString::fromUtf8("pago\u20AC");
    EXPECT_EQ(Tools::strCodificarPassword(Tools::strCodificarPassword(euro)), euro);
}

TEST_F(CodificarPassword, CodificacionAntigua)
{
    struct Caso {
        const char* nombre;
        const char* password;
        bool igualQueLaActual;
        // Length once the dropped characters are gone: "cláve ok!" loses the á, the blank and the
        // "!", which leaves 6.
        qsizetype longitud;
    };
    const Caso casos[] = {
        {"minusculas y cifras 0 a 8", "abcxyz012345678", true, 15},
        {"con mayuscula", "abcXyz", false, 5},
        {"con nueve", "clave9", false, 5},
        {"con signos y acentos", "cl\u00E1ve ok!", false, 6},
        {"solo mayusculas", "ABC", false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString p = QString::fromUtf8(c.password);
        const QString antigua = Tools::strCodificarPasswordAnt(p, kAdministrador);
        EXPECT_EQ(antigua.size(), c.longitud);
        EXPECT_EQ(antigua == Tools::strCodificarPassword(p), c.igualQueLaActual);
    }
    // Lower-case letters and digits 0-8 map one by one to the current encoding.
    const QString validos = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345678");
    for (qsizetype i = 0; i < validos.size(); ++i) {
        const QString c = validos.mid(i, 1);
        EXPECT_EQ(Tools::strCodificarPasswordAnt(c, kAdministrador), Tools::strCodificarPassword(c));
    }
    // The 9, the capital and the hyphen go, and the remaining letters close up in their order.
    EXPECT_EQ(Tools::strCodificarPasswordAnt(QStringLiteral("ab9C-d"), kAdministrador),
              Tools::strCodificarPassword(QStringLiteral("abd")));
}

TEST_F(CodificarPassword, PasswordDelAdministradorEnLaAntigua)
{
    EXPECT_EQ(Tools::strCodificarPasswordAnt(kAdministrador, kAdministrador), kAdministrador);
    EXPECT_NE(Tools::strCodificarPassword(kAdministrador), kAdministrador);
    // Compared exactly: another case is an ordinary password.
    EXPECT_NE(Tools::strCodificarPasswordAnt(QStringLiteral("supervisorial"), kAdministrador),
              QStringLiteral("supervisorial"));
    // The default is a setting: another value is honoured, the old one no longer.
    const QString otro = QStringLiteral("Otra-Clave9");
    // This text holds capitals, a hyphen and a 9, which the ordinary path would drop, so equality
    // shows that the special case takes the whole text before any filtering.
    EXPECT_EQ(Tools::strCodificarPasswordAnt(otro, otro), otro);
    EXPECT_NE(Tools::strCodificarPasswordAnt(kAdministrador, otro), kAdministrador);
}
