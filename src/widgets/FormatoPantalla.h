#pragma once

#include "FormatoCelda.h"
#include "Importe.h"
#include "Regional.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

/// The one way amounts, numbers and dates are written for the screen: typed
/// grid cells, labels and totals alike, under the run's separators.
namespace FormatoPantalla {

/// An amount "#,##0.00": 1234567 cents gives "12.345,67" on a Spanish run.
QString importe(Importe importe, const Regional& r = Regional::actual());
/// An amount that arrives as euros in a double, rounded to the cent first.
QString importeEuros(double euros, const Regional& r = Regional::actual());
/// An amount as a list query gives it (euros as a number, text already
/// formatted, or Null) shown "#,##0.00"; Null, blank or unreadable gives "".
QString importeDeValor(const QVariant& valor, const Regional& r = Regional::actual());
/// The amount a cell or label shows, for totals summed in cents; blank or
/// unreadable text gives nothing.
std::optional<Importe> leerImporte(const QString& texto, const Regional& r = Regional::actual());

/// A number with `decimales` places, `decimal` as decimal point and `miles`
/// grouping thousands (none when null).
QString numero(double valor, int decimales, QChar decimal, QChar miles);
/// Reads a number written as `numero` writes it (grouping optional).
std::optional<double> leerNumero(const QString& texto, QChar decimal, QChar miles);

/// A date in the given order and separator, four-digit year.
QString fecha(const QDate& fecha, DateFormat orden, QChar separador);
/// A date in the run's short-date order and separator.
QString fecha(const QDate& fecha, const Regional& r = Regional::actual());
/// Reads a date written in the given order and separator; an impossible date
/// (31/02) gives an invalid QDate.
QDate leerFecha(const QString& texto, DateFormat orden, QChar separador);

} // namespace FormatoPantalla
