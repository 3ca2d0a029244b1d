#pragma once

#include <QString>

namespace Globals {

/// The program's start: refuses a second running copy (the box and a
/// SalidaPrograma), opens the logon window, builds the six labels of the
/// remittance tree. When the start failed `gblnSalir` is True and no window
/// is left; otherwise the run goes on in the event loop.
void Main();

} // namespace Globals

/// The pieces of the start that tests reach one by one.
namespace Arranque {

/// The lock file of one running copy: in the user's runtime folder, named
/// after the installation (its registry file).
QString rutaBloqueo();
/// Takes the one-copy lock for the rest of the process; false when another
/// running copy of this installation holds it.
bool blnCopiaUnica();
/// Lets the lock go (tests).
void liberarCopiaUnica();
/// Loads Qt's own Spanish texts (dialogs, print preview, edit menus);
/// false when the translation files are not installed.
bool cargarTraduccionesQt();
/// Builds the four branch labels and the two root names.
void ConstruirEtiquetas();

} // namespace Arranque
