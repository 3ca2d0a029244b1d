#pragma once

class frmLogon;

/// The users-and-companies import as the logon window offers it: its
/// Importar button and the start-up offer of a changed file, both through
/// CImportacionOrdenantes.
namespace ImportacionUsuarios {

/// Importar: the file chosen (text 10773, the program folder's file
/// proposed) and imported with the hourglass; a failure is told in the box
/// 10772 with its number and description. The logon reloads its users.
void ImportarUsuarios(frmLogon& logon);

} // namespace ImportacionUsuarios
