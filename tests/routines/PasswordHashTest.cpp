/*
 * Tests password hashing from three sides: a fresh hash accepts its own password and refuses near
 * misses, a published vector verifies, and malformed stored values are refused. The stored form is
 * a single text of four fields parted by $: algorithm, iterations, salt and hash, the last two in
 * base64. As it carries its own salt and cost, verify needs nothing but the password and that
 * text.
 */
#include "Failure.h"
#include "PasswordHash.h"

#include "TestSupport.h"

#include <QStringList>

class PasswordHashTest : public ZviTest {};

namespace {
// A low cost keeps the tests quick; the stored form carries it.
constexpr int kIteraciones = 1000;
} // namespace

TEST_F(PasswordHashTest, VerificaLaClaveCorrectaYNingunaOtra)
{
    const QString h = PasswordHash::hash(QStringLiteral("Supervisorial"), kIteraciones);
    EXPECT_TRUE(PasswordHash::isHash(h));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Supervisorial"), h));
    // Near misses: another case, a trailing blank, nothing, and one letter short. Verification
    // must neither trim nor ignore case.
    for (const char* otra : {"supervisorial", "Supervisorial ", "", "Supervisoria"}) {
        SCOPED_TRACE(otra);
        EXPECT_FALSE(PasswordHash::verify(QString::fromUtf8(otra), h));
    }
    // Mixes an accented letter with characters outside Latin-1, one of which takes two QChars.
    const QString ajena = QString::fromUtf8("cl\u00E1ve\u0142\u65E5\U0001F600");
    const QString ha = PasswordHash::hash(ajena, kIteraciones);
    EXPECT_TRUE(PasswordHash::verify(ajena, ha));
    // A conversion to a narrower character set could turn the last characters into question marks,
    // and this different password would then match.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("cl\u00E1ve???"), ha)) << "no character is lost";
    // An empty password is hashed and verified like any other.
    EXPECT_TRUE(PasswordHash::verify(QString(), PasswordHash::hash(QString(), kIteraciones)));
}

TEST_F(PasswordHashTest, FormaGuardadaNombraAlgoritmoYCosteConSalAleatoria)
{
    const QString a = PasswordHash::hash(QStringLiteral("clave"), kIteraciones);
    const QString b = PasswordHash::hash(QStringLiteral("clave"), kIteraciones);
    EXPECT_NE(a, b) << "a fresh salt each time";
    const QStringList campos = a.split(QLatin1Char('$'));
    // ASSERT stops the test here, because the indexes below need all four fields.
    ASSERT_EQ(campos.size(), 4);
    EXPECT_EQ(campos[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(campos[1], QString::number(kIteraciones));
    EXPECT_EQ(QByteArray::fromBase64(campos[2].toLatin1()).size(), 16);
    // 32 bytes is the full output of SHA-256.
    EXPECT_EQ(QByteArray::fromBase64(campos[3].toLatin1()).size(), 32);

    const QString porDefecto = PasswordHash::hash(QStringLiteral("clave"));
    EXPECT_EQ(porDefecto.split(QLatin1Char('$')).value(1), QString::number(PasswordHash::iteracionesPorDefecto));
    // Sets a floor for the default cost, so lowering the constant below 300000 fails here.
    EXPECT_GE(PasswordHash::iteracionesPorDefecto, 300000);
}

TEST_F(PasswordHashTest, VectorPublicado)
{
    // PBKDF2-HMAC-SHA256 test vector (4096 iterations, 36-byte salt), first 32 bytes.
    const QByteArray sal("saltSALTsaltSALTsaltSALTsaltSALTsalt");
    const QByteArray esperado = QByteArray::fromHex("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
    // The stored text is put together by hand, so verify is measured against an outside result and
    // not against what hash produces. The 36-byte salt also shows that lengths other than 16 are
    // accepted.
    const QString guardado = QStringLiteral("pbkdf2-sha256$4096$") + QString::fromLatin1(sal.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(esperado.toBase64());
    EXPECT_TRUE(PasswordHash::isHash(guardado));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("passwordPASSWORDpassword"), guardado));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("passwordPASSWORDpassworD"), guardado));
}

TEST_F(PasswordHashTest, ValoresQueNoSonHash)
{
    const QString bueno = PasswordHash::hash(QStringLiteral("clave"), kIteraciones);
    const QStringList campos = bueno.split(QLatin1Char('$'));
    // Copies the fields of a good hash and replaces one, so a case fails for that field alone. The
    // index must be from 0 to 3.
    const auto con = [&](int i, const QString& v) {
        QStringList c = campos;
        c[i] = v;
        return c.join(QLatin1Char('$'));
    };
    const struct {
        const char* nombre;
        QString valor;
    } casos[] = {
        {"vacio", QString()},
        {"codificacion antigua", QStringLiteral("pynir")},
        {"otro algoritmo", con(0, QStringLiteral("pbkdf2-sha1"))},
        {"iteraciones no numericas", con(1, QStringLiteral("mil"))},
        {"iteraciones cero", con(1, QStringLiteral("0"))},
        {"iteraciones negativas", con(1, QStringLiteral("-5"))},
        {"iteraciones desmesuradas", con(1, QStringLiteral("2000000000"))},
        {"sal no base64", con(2, QStringLiteral("***"))},
        {"sal corta", con(2, QString::fromLatin1(QByteArray("abc").toBase64()))},
        {"hash corto", con(3, QString::fromLatin1(QByteArray(16, 'x').toBase64()))},
        {"hash no base64", con(3, QStringLiteral("no es base64!"))},
        {"campo de mas", bueno + QStringLiteral("$x")},
        {"campo de menos", campos.mid(0, 3).join(QLatin1Char('$'))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_FALSE(PasswordHash::isHash(c.valor));
        // A malformed value makes verify answer false and not raise, even with the right password.
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("clave"), c.valor));
    }
    // A changed hash byte is refused.
    QByteArray h = QByteArray::fromBase64(campos[3].toLatin1());
    // Flipping one bit leaves the value well formed, so the refusal has to come from comparing the
    // hashes.
    h[0] = char(h[0] ^ 1);
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("clave"), con(3, QString::fromLatin1(h.toBase64()))));
    // When creating a hash, a count of zero raises Failure, whereas in a stored value it merely
    // fails to verify.
    EXPECT_THROW(PasswordHash::hash(QStringLiteral("clave"), 0), Failure);
}
