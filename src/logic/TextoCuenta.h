#pragma once

#include <QString>

/// The shown form of a stored account: its four parts (4, 4, 2 and the
/// rest) joined by the middle dot, as grids, combos and trees show it.
namespace TextoCuenta {

/// "EEEE·OOOO·DD·NNNNNNNNNN"; a shorter text gives empty parts, and the three
/// dots are always written.
QString conPuntos(const QString& cuenta);

/// The shown form back to the stored one, by position: characters 1-4, 6-9,
/// 11-12 and 14 to the end, whatever stands between the parts; "" for "".
QString sinSeparadores(const QString& cuenta);

} // namespace TextoCuenta
