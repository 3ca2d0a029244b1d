#pragma once

#include <QString>

class Failure;

/// The choices of the report option windows, without a window: the type
/// code of an option and what refuses a documents report.
namespace OpcionesInforme {

/// The type code of `optTipo(i)`: 0 "ZVT", 1 "ZVN", 2 "OET", 3 "OEN"; "" otherwise.
QString tipo(int opcion);

/// The text number of the refusal of a documents report, checked in order:
/// no remittance listed or none selected (10653), no document state ticked
/// (10798); 0 when the report may run.
int rechazoTalones(int filas, int seleccionadas, bool activos, bool erroneos, bool desactivados);

/// The text of the option windows' box when a report fails: text 10728,
/// a line break, "Nº: ", the number, ". " and the description (and ". " and
/// the source with `conFuente`).
QString errorImpresion(const Failure& f, bool conFuente);

} // namespace OpcionesInforme
