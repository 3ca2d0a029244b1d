/*
 * Runs one import from the logon window: a file is picked, CImportacionOrdenantes reads it, and a
 * Failure ends in a message box, not in the caller.
 */
#include "ImportacionUsuarios.h"

#include "CImportacionOrdenantes.h"
#include "Failure.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "frmLogon.h"

namespace ImportacionUsuarios {

void ImportarUsuarios(frmLogon& logon)
{
    const QString fichero = MsgBox::OpenFileName(LoadResString(10773), gstrFicheroEmpresa,
                                                 QStringLiteral("Todos los Archivos (*);;Archivos INI (*.ini)"), &logon);
    // No file chosen: leave silently, with nothing imported.
    if (fichero.isEmpty())
        return;
    try {
        // Local to the try block, so unwinding destroys it before the handler opens its box.
        PunteroEspera puntero;
        CImportacionOrdenantes().Importacion(fichero);
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10772) + QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbExclamation, LoadResString(10771), &logon);
    }
}

} // namespace ImportacionUsuarios
