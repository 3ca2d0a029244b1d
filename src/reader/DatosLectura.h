#pragma once

#include "Coleccion.h"

#include <QDate>
#include <QString>

/// A read as the reader delivers it (its `colDatos` record), read the same
/// way by every capture window.
namespace DatosLectura {

/// True for a failed read: exactly two items, one keyed "IDERR".
bool blnFallida(const Coleccion& dato);

/// The number n of a failed read, naming its error scans.
int intIdErr(const Coleccion& dato);

/// The item keyed `clave` as delivered; "" when the read lacks it.
QString strItem(const Coleccion& dato, const QString& clave);

/// The field keyed `clave` as every capture window reads it: trimmed, so
/// that the boxes, the rows and the scans' names (strClaveEscaneos) agree;
/// "" when the read lacks it.
QString strCampo(const Coleccion& dato, const QString& clave);

/// The entity and number that name a good read's scan files.
QString strClaveEscaneos(const Coleccion& dato);

/// The read's due date: a date, or a text written day first (or ISO);
/// invalid when the read brings none.
QDate fechaVto(const Coleccion& dato);

/// What tells the user that a read was not stored and must be passed again:
/// it names the read by its number and amount where they were read.
QString strAvisoNoGrabada(const Coleccion& dato);

/// The same for several reads at once: one text naming each of them, in
/// their order.
QString strAvisoNoGrabadas(const QList<Coleccion>& datos);

} // namespace DatosLectura
