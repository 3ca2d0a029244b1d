#include "InstalarExchange.h"

#include "CImportacionOrdenantes.h"
#include "FrmExportacion.h"
#include "ImportacionClientes.h"
#include "ImportacionUsuarios.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "frmLogon.h"
#include "frmZVI.h"

#include <QFileInfo>

namespace VentanasExchange {

void instalar()
{
    // The send file needs the character filter: without it nothing opens.
    frmZVI::fijarComando(QStringLiteral("EXPORTAR"), [](frmZVI& principal) {
        const QString filtro = gstrFicheroFiltro.trimmed();
        if (filtro.isEmpty() || !QFileInfo(filtro).isFile()) {
            MsgBox::Show(LoadResString(11087), vb::vbInformation, LoadResString(11067), &principal);
            return;
        }
        FrmExportacion::abrir(&principal);
    });
    frmZVI::fijarComando(QStringLiteral("IMPORTAR_CLIENTES"),
                         &ImportacionClientes::mnuHerram_ImportacionFicherosClientes_Click);
    frmLogon::fijarImportacionUsuarios(frmLogon::ImportacionUsuarios{
        [](const QString& fichero) { return CImportacionOrdenantes().Comprobar_CRC(fichero); },
        [](const QString& fichero) { CImportacionOrdenantes().Importacion(fichero); }});
    frmLogon::fijarImportacionUsuarios(&ImportacionUsuarios::ImportarUsuarios);
}

} // namespace VentanasExchange
