#pragma once

#include <QString>

/// Amounts in Spanish words, as a cheque carries them ("mil doscientos
/// treinta y cuatro euros con cincuenta y seis céntimos").
namespace Globals {
/**
 * The amount `importe` (written with the decimal separator in force) in
 * words: the whole part and the unit, then "con", the first `decimales`
 * decimals and the sub-unit when they make at least 1. The unit is masculine
 * when `masculino` is not 0, the sub-unit when `masculinoDec` is 1. An empty
 * amount gives ""; a `longitud` above 0 pads or cuts the result to it.
 * Raises a type-mismatch failure for an amount that is not a number and an
 * overflow for one of more than twelve whole digits.
 */
QString strImporteEnLetra(const QString& importe, int longitud, int decimales, const QString& unidad,
    const QString& subunidad, int masculino, int masculinoDec);
/// The words of a whole number of up to twelve digits, in the apocopated form
/// that goes before a noun ("un", "veintiún", "ciento un"); `sufijo` "a"
/// makes it feminine ("una", "doscientas"). Below 1 gives "cero".
QString strNumeroEnLetra(const QString& numero, const QString& sufijo);
/// " word " in the plural (" euros ") unless `numero` is 1; with
/// `todasPalabras` each word of a compound name takes the plural.
QString strPlural(const QString& numero, const QString& palabra, bool todasPalabras);
/// Prepares the word tables. They are constant and built for both genders,
/// so the routines above never need it; calling it changes nothing.
void InicializarLetras();
} // namespace Globals
