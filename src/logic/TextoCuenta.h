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

/// A whole account as a clerk pastes it: its 20 digits, alone or after an
/// IBAN's country and check digits, in one piece or in groups split by
/// blanks, dashes, dots or middle dots. Gives the 20 digits in `cuenta` and
/// the IBAN's first four characters, upper-cased, in `iban` ("" when the
/// text had none); false when the text is no whole account.
bool pegada(const QString& texto, QString& cuenta, QString& iban);

/// What of a text pasted into one box of an account (no whole account)
/// goes into it: the text without the blanks around it (a copied line
/// brings its end), and in a box of digits only its digits.
QString pegadaEnCaja(const QString& texto, bool soloCifras);

} // namespace TextoCuenta
