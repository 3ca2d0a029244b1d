#pragma once

#include <QString>

/// Salted PBKDF2-HMAC-SHA256 hashes of user passwords, stored as text that
/// names its own algorithm and cost:
/// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace PasswordHash {

/// Cost of a new hash: about a fifth of a second on an ordinary workstation.
constexpr int iteracionesPorDefecto = 600000;

/// A new hash of `password` (as UTF-8) with a fresh random salt. Raises a
/// failure when the system cannot provide random bytes.
QString hash(const QString& password, int iteraciones = iteracionesPorDefecto);

/// True when `stored` is a well-formed hash and `password` matches it. Any
/// other stored value (legacy encodings, empty, damaged) gives false.
bool verify(const QString& password, const QString& stored);

/// True when `stored` is a well-formed hash of this kind.
bool isHash(const QString& stored);

} // namespace PasswordHash
