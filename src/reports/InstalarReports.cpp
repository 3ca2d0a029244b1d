#include "InstalarReports.h"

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
}

} // namespace VentanasReports
