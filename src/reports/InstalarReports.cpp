/*
 * Binds command names of frmZVI to handlers, each of which builds its dialog on the stack when the
 * command runs, passes it the window that raised the command and shows it through Ventanas::modal.
 */
#include "InstalarReports.h"

#include "FrmConsultaLog.h"
#include "FrmHistorico.h"
#include "FrmInfClientes.h"
#include "FrmInfTalones.h"
#include "Ventanas.h"
#include "frmElegirInforme.h"
#include "frmZVI.h"

namespace VentanasReports {

void instalar()
{
    frmZVI::fijarComando(QStringLiteral("INFORMES"), [](frmZVI& w) {
        frmElegirInforme elegir(&w);
        Ventanas::modal(elegir);
    });
    frmZVI::fijarComando(QStringLiteral("INFORME_REMESAS"), [](frmZVI& w) {
        FrmInfTalones opciones(&w);
        Ventanas::modal(opciones);
    });
    frmZVI::fijarComando(QStringLiteral("INFORME_CLIENTES"), [](frmZVI& w) {
        FrmInfClientes opciones(&w);
        Ventanas::modal(opciones);
    });
    // The sends of the first selected remittance (none selected lists nothing).
    frmZVI::fijarComando(QStringLiteral("HISTORICOS"), [](frmZVI& w) {
        bool ok = false;
        const double remesa = w.BuscaPrimerSeleccionado().trimmed().toDouble(&ok);
        FrmHistorico historico(ok ? remesa : 0, &w);
        Ventanas::modal(historico);
    });
    frmZVI::fijarComando(QStringLiteral("CONSULTA_LOG"), [](frmZVI& w) {
        FrmConsultaLog log(&w);
        Ventanas::modal(log);
    });
}

} // namespace VentanasReports
