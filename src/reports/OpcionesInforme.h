#pragma once

#include <QString>

/// The choices of the report option windows, without a window: the type
/// code of an option and what refuses a documents report.
namespace OpcionesInforme {

/// The type code of `optTipo(i)`: 0 "ZVT", 1 "ZVN", 2 "OET", 3 "OEN"; "" otherwise.
QString tipo(int opcion);

/// The text number of the refusal of a documents report, checked in order:
/// no remittance listed or none selected (10653), no document state ticked
/// (10798); 0 when the report may run.
int rechazoTalones(int filas, int seleccionadas, bool activos, bool erroneos, bool desactivados);

} // namespace OpcionesInforme
