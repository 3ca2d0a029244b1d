#include "InstalarExchange.h"

#include "CImportacionOrdenantes.h"
#include "ImportacionClientes.h"
#include "ImportacionUsuarios.h"
#include "frmLogon.h"
#include "frmZVI.h"

namespace VentanasExchange {

void instalar()
{
    frmZVI::fijarComando(QStringLiteral("IMPORTAR_CLIENTES"),
                         &ImportacionClientes::mnuHerram_ImportacionFicherosClientes_Click);
    frmLogon::fijarImportacionUsuarios(frmLogon::ImportacionUsuarios{
        [](const QString& fichero) { return CImportacionOrdenantes().Comprobar_CRC(fichero); },
        [](const QString& fichero) { CImportacionOrdenantes().Importacion(fichero); }});
    frmLogon::fijarImportacionUsuarios(&ImportacionUsuarios::ImportarUsuarios);
}

} // namespace VentanasExchange
