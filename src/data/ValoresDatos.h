#pragma once

#include "Importe.h"

#include <QDate>
#include <QString>
#include <QVariant>

/// The one home of the storage forms: record items and arguments turned into
/// the values bound to statements (keys, texts, cents, ISO dates, -1/0), and
/// columns read back. A value that cannot be stored raises 13, with the source
/// of the member that received it where one is given.
namespace ValoresDatos {

/// A date for a date column: Null for Null, "" or blanks; a QDate or
/// QDateTime as "yyyy-MM-dd"; a text as ISO "yyyy-mm-dd" or else read by
/// `formato` ("dd/mm/yyyy" day first, "mm/dd/yyyy" month first; empty
/// means `gstrFormatoFecha`, day first when that is empty), any
/// non-digit separator, a time after a blank ignored. An impossible date
/// (31/02) or a text that is not a date raises 13.
QVariant fechaBD(const QVariant& valor, const QString& formato = QString());
/// The date of a date column; an invalid QDate for Null.
QDate fechaDeBD(const QVariant& columna);

/// An amount for a money column, in cents: Null for Null, "" or blanks;
/// a number is euros; a text is read with the workstation's separators
/// ("1234,5", "1.234,56"). A text that is not an amount raises 13; an
/// amount beyond Importe::kMaximoCentimos (number or text) raises 6.
QVariant centimosBD(const QVariant& importe);
/// The amount of a money column; 0 for Null.
Importe importeDeBD(const QVariant& columna);
/// The amount of a money column in euros; 0 for Null.
double eurosDeBD(const QVariant& columna);

/// A text for a LIKE pattern whose escape character is the backslash:
/// backslash, "%" and "_" are escaped, so a prefix test reads
/// "… WHERE Cuenta LIKE ? || '%' ESCAPE '\'" bound to escaparLike(prefijo).
QString escaparLike(const QString& texto);

/// -1 or 0.
inline int booleanoBD(bool valor) { return valor ? -1 : 0; }
/// True for any value other than 0 and Null.
bool booleanoDeBD(const QVariant& columna);


/// A whole-number key: Null for Null, "", blanks or the text "Null"; the
/// number for a number or a text of digits (a sign allowed). Anything else,
/// a number with decimals or one outside the 64-bit range raises 13.
QVariant clave(const QVariant& valor, const char* fuente);
/// A key held as a double, as the callers pass ids: it must be a whole
/// number inside the 64-bit range, else 13 with `fuente`.
qint64 clave(double valor, const char* fuente = "ValoresDatos");
/// A whole number that may not be Null (states, run numbers).
qint64 entero(const QVariant& valor, const char* fuente);

/// A text as the old quoting stored it: "|" becomes "/", Null becomes "".
QString texto(const QVariant& valor);
/// texto of a QVariant holding `valor`, without making one.
QString texto(const QString& valor);
/// The same, with Null and "" as Null.
QVariant textoONulo(const QVariant& valor);

/// An amount in cents (Null for Null, "" or blanks); a number is euros, a
/// text is read with the workstation's separators. Other text raises 13.
QVariant centimos(const QVariant& importe, const char* fuente);
/// An amount typed in a cell or passed as a number, rounded to cents as
/// "#0.#0" rounds it: read with the workstation's decimal separator. An
/// amount beyond Importe::kMaximoCentimos raises 6.
qint64 centimosDeTexto(const QVariant& importe, const char* fuente);
/// As centimosDeTexto, for the reference lines: an amount with a third
/// decimal is refused with 13, as every amount box refuses it, instead of
/// being rounded.
qint64 centimosSinRedondeo(const QVariant& importe, const char* fuente);

/// A date column value (ISO text or Null) from a date or a date text in
/// `formato` (empty: the workstation's order). An impossible date raises 13.
QVariant fecha(const QVariant& valor, const char* fuente, const QString& formato = QString());

/// True for Null and for a text that is empty once trimmed.
bool vacio(const QVariant& valor);

/// Condition that keeps a remittance key inside the run's company; bind
/// gstrIdOrdenante after the key. Use as "… AND IdRemesa IN (…)".
inline constexpr const char* remesasDeEmpresa = "(SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ?)";
/// Documents that belong to another company's remittance; child rows of a
/// document may be removed unless their document is one of these.
inline constexpr const char* talonesDeOtraEmpresa =
    "(SELECT T2.IdTalon FROM Talones T2 INNER JOIN Remesas R2 ON R2.IdRemesa = T2.IdRemesa "
    "WHERE R2.IdOrdenante <> ?)";

} // namespace ValoresDatos
