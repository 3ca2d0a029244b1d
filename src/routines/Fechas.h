#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date checks and working days.
namespace Tools {

/// True when the text is a possible date written "dd/mm/yy" or "dd/mm/yyyy".
/// A two-digit year is read as intAnioCompleto gives it. Any other shape is
/// false.
bool blnFechaValida(const QString& strFecha);

/// The year, within 50 years of today, that a two-digit year (0 to 99) read
/// from a file stands for.
int intAnioCompleto(int intAnioDosCifras);
/// The same, with today's year given (a reading of many dates asks the
/// clock once).
int intAnioCompleto(int intAnioDosCifras, int anioHoy);

/// Sets gstrFormatoFecha ("dd/mm/yyyy" or "mm/dd/yyyy") and
/// gstrSeparadorFecha from the regional short-date settings of the run.
void DetectarFormatoFecha();

} // namespace Tools

namespace Globals {

/// The first day after `dtmFecha` that is neither a Saturday, a Sunday,
/// 1 January nor 25 December; never `dtmFecha` itself. Raises failure 6
/// beyond 31 December 9999 and failure 13 for an invalid date.
QDate dtmSiguienteDiaHabil(const QDate& dtmFecha);
/// The same, keeping the time of day.
QDateTime dtmSiguienteDiaHabil(const QDateTime& dtmFecha);

/// True when the processing date minus (the due date minus one day) is at
/// most 45 days: a due date up to 44 days before processing, or any later one.
bool blnFechaVtoEnPlazo(const QDate& dtmFechaProceso, const QDate& dtmFechaVto);

} // namespace Globals
