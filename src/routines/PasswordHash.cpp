/*
 * Derives password hashes with OpenSSL and packs the cost, salt and result into one text with four
 * fields separated by "$". hash builds that text; leer is its strict inverse and serves both
 * verify and isHash. verify repeats the derivation with the stored salt and cost, so those fields
 * must come back exactly as written.
 */
#include "PasswordHash.h"

#include "Failure.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>

namespace {

// Written by hash and required by leer: changing it would make hashes already stored fail to
// verify.
const QString kPrefijo = QStringLiteral("pbkdf2-sha256");
constexpr int kBytesSal = 16;
constexpr int kBytesHash = 32;
// Bounds on the cost read from a stored value, so a damaged or planted row
// cannot stall a logon.
constexpr int kMinIteraciones = 1;
constexpr int kMaxIteraciones = 10000000;

struct Partes {
    int iteraciones = 0;
    QByteArray sal;
    QByteArray hash;
};

// Stops at the first invalid character instead of skipping it, so a damaged field is refused as a
// whole.
std::optional<QByteArray> base64(const QString& text)
{
    const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

std::optional<Partes> leer(const QString& stored)
{
    const QStringList campos = stored.split(QLatin1Char('$'));
    if (campos.size() != 4 || campos[0] != kPrefijo)
        return std::nullopt;
    bool ok = false;
    Partes p;
    p.iteraciones = campos[1].toInt(&ok);
    // The last test accepts only the spelling that hash writes: "0600000" parses as 600000 but is
    // refused.
    if (!ok || p.iteraciones < kMinIteraciones || p.iteraciones > kMaxIteraciones
        || campos[1] != QString::number(p.iteraciones))
        return std::nullopt;
    const auto sal = base64(campos[2]);
    const auto hash = base64(campos[3]);
    if (!sal || !hash || sal->size() < 8 || hash->size() != kBytesHash)
        return std::nullopt;
    p.sal = *sal;
    p.hash = *hash;
    return p;
}

QByteArray derivar(const QString& password, const QByteArray& sal, int iteraciones)
{
    // The bytes hashed are UTF-8; another encoding would give different hashes for passwords with
    // accents.
    const QByteArray clave = password.toUtf8();
    QByteArray out(kBytesHash, '\0');
    if (PKCS5_PBKDF2_HMAC(clave.constData(), int(clave.size()),
                          reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()),
                          iteraciones, EVP_sha256(), kBytesHash,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw Failure(ErrNum::InvalidCall, QStringLiteral("PasswordHash"),
                      QStringLiteral("No se pudo calcular la clave"));
    return out;
}

} // namespace

namespace PasswordHash {

QString hash(const QString& password, int iteraciones)
{
    if (iteraciones < kMinIteraciones || iteraciones > kMaxIteraciones)
        throw Failure(ErrNum::InvalidCall, QStringLiteral("PasswordHash"),
                      QStringLiteral("Número de iteraciones no válido"));
    QByteArray sal(kBytesSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), kBytesSal) != 1)
        throw Failure(ErrNum::InvalidCall, QStringLiteral("PasswordHash"),
                      QStringLiteral("No se pudieron obtener bytes aleatorios"));
    const QByteArray h = derivar(password, sal, iteraciones);
    return kPrefijo + QLatin1Char('$') + QString::number(iteraciones) + QLatin1Char('$')
        + QString::fromLatin1(sal.toBase64()) + QLatin1Char('$') + QString::fromLatin1(h.toBase64());
}

bool verify(const QString& password, const QString& stored)
{
    const auto p = leer(stored);
    // A malformed value ends here, before the costly derivation.
    if (!p)
        return false;
    const QByteArray h = derivar(password, p->sal, p->iteraciones);
    // The comparison takes the same time wherever the bytes differ. Both sides hold kBytesHash
    // bytes: derivar allocates that many and leer demands them.
    return CRYPTO_memcmp(h.constData(), p->hash.constData(), size_t(kBytesHash)) == 0;
}

bool isHash(const QString& stored)
{
    return leer(stored).has_value();
}

} // namespace PasswordHash
