#pragma once

#include "Importe.h"

#include <QDate>
#include <QString>
#include <QVariant>

/// Conversions of record items and arguments into the values bound to the
/// document, remittance, history and log statements. A value that cannot be
/// stored raises 13 with the source of the member that received it.
namespace ValoresDatos {

/// A whole-number key: Null for Null, "", blanks or the text "Null"; the
/// number for a number or a text of digits (a sign allowed). Anything else,
/// or a number with decimals, raises 13.
QVariant clave(const QVariant& valor, const char* fuente);
/// A key held as a double, as the callers pass ids.
qint64 clave(double valor);
/// A whole number that may not be Null (states, run numbers).
qint64 entero(const QVariant& valor, const char* fuente);

/// A text as the old quoting stored it: "|" becomes "/", Null becomes "".
QString texto(const QVariant& valor);
/// The same, with Null and "" as Null.
QVariant textoONulo(const QVariant& valor);

/// An amount in cents (Null for Null, "" or blanks); a number is euros, a
/// text is read with the workstation's separators. Other text raises 13.
QVariant centimos(const QVariant& importe, const char* fuente);
/// An amount typed in a cell or passed as a number, rounded to cents as
/// "#0.#0" rounds it: read with the workstation's decimal separator.
qint64 centimosDeTexto(const QVariant& importe, const char* fuente);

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
