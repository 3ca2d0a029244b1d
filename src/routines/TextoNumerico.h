#pragma once

#include <QString>
#include <QVariant>

#include <optional>

/// Number text under the workstation's regional settings, as the old runtime
/// converted it: the helpers the number routines below are built on.
namespace TextoNumerico {
/// The decimal separator in force: zero written with "#.#".
QString separadorDecimal();
/// The value of a number text by the regional rules: blanks around it, an
/// optional sign, digits with optional thousands separators, the decimal
/// separator, an optional exponent. Nothing when it is not a number or does
/// not fit a double.
std::optional<double> valorRegional(const QString& texto);
/// The same, raising a type-mismatch failure for a text that is not a number
/// and an overflow for one that does not fit.
double convertir(const QString& texto);
/// A value as text: Null gives "", a double is written with the decimal
/// separator in force.
QString textoRegional(const QVariant& valor);
} // namespace TextoNumerico

namespace Tools {
/// Reads a number written with the known decimal separator `separador`,
/// whatever the regional setting. A lone "-" is replaced by "0" in `texto`.
/// Raises a type-mismatch failure for text that does not convert.
double vntValorNumerico(QString& texto, const QString& separador);
double vntValorNumerico(const QString& texto, const QString& separador);
/// The whole part of a number text as written before `separador` (-12,75
/// gives -12); 0 for a blank or non-numeric text.
double vntParteEntera(const QString& texto, const QString& separador);
/// The thousands separator in force, "" when numbers are not grouped.
QString strSeparadorMiles();
/// Two upper-case hexadecimal digits of a byte; "00" when the value does not
/// convert.
QString strHex2(const QVariant& valor);
} // namespace Tools
