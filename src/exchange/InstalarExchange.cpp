#include "InstalarExchange.h"

#include "CExportImport.h"
#include "CImportacionOrdenantes.h"
#include "FrmDetalleHistorico.h"
#include "FrmExportacion.h"
#include "FrmHistorico.h"
#include "FrmImportacion.h"
#include "ImportacionClientes.h"
#include "ImportacionUsuarios.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "frmLogon.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QFileInfo>

namespace VentanasExchange {

namespace {

/// The import window in its mode, shown modally.
void abrirImportacion(frmZVI& principal, quint8 tipo)
{
    FrmImportacion ventana(tipo, &principal);
    ventana.Form_Load();
    Ventanas::modal(ventana);
}

/// After a send-file import the grid on show is read again: the documents,
/// or the remittances of the remembered branch.
void recargarTrasImportar(frmZVI& principal)
{
    if (principal.sprGrid(0)->isHidden()) {
        principal.Carga_Spr_Talones(false);
        return;
    }
    auto* arbol = principal.findChild<TreeView*>(QStringLiteral("tvwDatos"));
    const qint32 n = principal.lngNodeSeleccionado;
    if (!arbol || n == 0 || arbol->Count() < n)
        return;
    const QString texto = arbol->NodeAt(n)->text(0);
    for (const QString& rama : {gstrZelvMayor, gstrZelvMenor, gstrOtrasEntMayor, gstrOtrasEntMenor})
        if (texto == rama) {
            principal.Carga_Spr_remesas(rama);
            return;
        }
}

} // namespace

void instalar()
{
    // A send cut short by a crash is finished or marked, and told, as soon
    // as a clerk reaches the main window.
    frmZVI::fijarAlAbrir(
        [](frmZVI& w) { CExportImport::completarEnviosPendientesYAvisar(&w, CExportImport::Momento::Acceso); });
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

    // Send-file import, its customers-only kind and the history's preview.
    frmZVI::fijarComando(QStringLiteral("IMPORTAR"), [](frmZVI& principal) {
        abrirImportacion(principal, 0);
        recargarTrasImportar(principal);
    });
    frmZVI::fijarComando(QStringLiteral("IMPORTAR_CLIENTES_CSB"),
                         [](frmZVI& principal) { abrirImportacion(principal, 1); });
    FrmHistorico::fijarVistaPrevia([](FrmDetalleHistorico& vista, const QString& ruta) {
        return CExportImport(static_cast<ControlesImportacion*>(nullptr))
            .Importacion_global(ruta, QString(), QString(), &vista, true, false);
    });
}

} // namespace VentanasExchange
