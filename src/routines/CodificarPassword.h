#pragma once

#include <QString>

// The reversible password encodings of older databases. They only serve to
// recognise a stored value that is not a hash yet (see PasswordHash).
namespace Tools {

/// Each Windows-1252 character exchanged with its partner in a fixed table
/// that is its own inverse: encoding twice gives the text back. A character
/// outside Windows-1252 counts as "?". Keeps the length.
QString strCodificarPassword(const QString& strPassword);

/// The same, or the empty text should the encoding fail.
QString strCodificarPasswordSinError(const QString& strPassword);

/// The legacy encoding: lower-case letters and the digits 0 to 8 as under
/// strCodificarPassword, every other character dropped. The administrator's
/// default password (a setting) is returned unchanged.
QString strCodificarPasswordAnt(const QString& strPassword, const QString& strPasswordAdministrador);

} // namespace Tools
