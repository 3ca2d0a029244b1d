/*
 * Checks typed dates, completes two-digit years and works out bank-style day rules. Text checking
 * uses plain characters and integers, and borrows the current year from Reloj when the year has
 * two digits. The functions on QDate send their arguments through comprobarFecha first, which
 * throws instead of returning a result for an unusable date. DetectarFormatoFecha sets two globals
 * from the regional settings, which the text check does not consult.
 */
#include "Fechas.h"

#include "Failure.h"
#include "Regional.h"
#include "Reloj.h"
#include "VariablesGlobales.h"

namespace {

const QString kFuente = QStringLiteral("Talvenor");

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The caller has already made sure that the range lies inside the text and holds digits only.
int numero(const QString& text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i)
        n = n * 10 + (text[i].unicode() - '0');
    return n;
}

bool esBisiesto(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

const QDate& ultimaFecha()
{
    static const QDate last(9999, 12, 31);
    return last;
}

void comprobarFecha(const QDate& d)
{
    // Tested first because a null date sorts before valid ones and would pass the limit below.
    if (!d.isValid())
        throw Failure(ErrNum::TypeMismatch, kFuente, QStringLiteral("No coinciden los tipos"));
    if (d > ultimaFecha())
        throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
}

bool esInhabil(const QDate& d)
{
    // Qt numbers the days from Monday = 1 to Sunday = 7, so this covers the weekend; 1 January and
    // 25 December are the only holidays counted.
    return d.dayOfWeek() >= Qt::Saturday || (d.month() == 1 && d.day() == 1)
        || (d.month() == 12 && d.day() == 25);
}

} // namespace

namespace Tools {

bool blnFechaValida(const QString& strFecha)
{
    // Read only as "dd/mm/yy" or "dd/mm/yyyy": the order is never guessed.
    const qsizetype n = strFecha.size();
    if (n != 8 && n != 10)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const bool separador = i == 2 || i == 5;
        if (separador ? strFecha[i] != QLatin1Char('/') : !esDigito(strFecha[i]))
            return false;
    }
    const int dia = numero(strFecha, 0, 2);
    const int mes = numero(strFecha, 3, 2);
    // The century matters only for 29 February, where the leap year test needs the complete year.
    const int anio = n == 10 ? numero(strFecha, 6, 4) : intAnioCompleto(numero(strFecha, 6, 2));
    if (dia < 1 || dia > 31 || mes < 1 || mes > 12)
        return false;
    switch (mes) {
    case 2:
        return dia < 29 || (dia == 29 && esBisiesto(anio));
    case 4:
    case 6:
    case 9:
    case 11:
        return dia <= 30;
    default:
        return true;
    }
}

int intAnioCompleto(int intAnioDosCifras)
{
    return intAnioCompleto(intAnioDosCifras, Reloj::hoy().year());
}

int intAnioCompleto(int intAnioDosCifras, int hoy)
{
    // `hoy` is a year. The two digits are put in its century, then moved by 100 if more than 50
    // years away: with 2024, 74 stays 2074 but 80 becomes 1980; with 2060, 5 becomes 2105.
    const int anio = hoy - hoy % 100 + intAnioDosCifras % 100;
    if (anio > hoy + 50)
        return anio - 100;
    if (anio < hoy - 50)
        return anio + 100;
    return anio;
}

void DetectarFormatoFecha()
{
    const Regional& r = Regional::actual();
    gstrFormatoFecha = r.diaPrimero ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy");
    gstrSeparadorFecha = r.separadorFecha.isEmpty() ? QStringLiteral("/") : r.separadorFecha.left(1);
}

} // namespace Tools

namespace Globals {

QDate dtmSiguienteDiaHabil(const QDate& dtmFecha)
{
    comprobarFecha(dtmFecha);
    QDate d = dtmFecha;
    // Steps at least once, so the given day is never the answer: a Friday leads to Monday, or to
    // Tuesday if that Monday is a holiday. Each step is checked, so passing 31/12/9999 throws.
    do {
        d = d.addDays(1);
        comprobarFecha(d);
    } while (esInhabil(d));
    return d;
}

QDateTime dtmSiguienteDiaHabil(const QDateTime& dtmFecha)
{
    QDateTime siguiente = dtmFecha;
    siguiente.setDate(dtmSiguienteDiaHabil(dtmFecha.date()));
    return siguiente;
}

bool blnFechaVtoEnPlazo(const QDate& dtmFechaProceso, const QDate& dtmFechaVto)
{
    comprobarFecha(dtmFechaProceso);
    comprobarFecha(dtmFechaVto);
    // Counts from the day before the due date, so the due date itself is day 1. Due on 1 March, 14
    // April gives 45 and is accepted, 15 April gives 46 and is not. A due date still to come gives
    // 0 or less and is accepted.
    const qint64 n = dtmFechaVto.addDays(-1).daysTo(dtmFechaProceso);
    return n <= 45;
}

} // namespace Globals
