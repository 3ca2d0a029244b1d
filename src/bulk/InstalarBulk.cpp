/*
 * Hands launcher functions to the window classes, so that the main window, the capture window and
 * the remittance window can open others through a stored function. The three that build a dialog
 * here keep it on the stack, so it is destroyed once its modal run ends.
 */
#include "InstalarBulk.h"

#include "FrmAltasMasivas.h"
#include "FrmExportacion.h"
#include "Ventanas.h"
#include "frmAutoRemesar.h"
#include "frmVerTalon.h"
#include "frmZVI.h"

namespace VentanasBulk {

void instalar()
{
    frmZVI::fijarComando(QStringLiteral("ALTAMASIVA"), [](frmZVI& w) {
        FrmAltasMasivas alta(&w);
        Ventanas::modal(alta);
    });
    FrmAltasMasivas::fijarVentanaAmpliacion(
        [](FrmAltasMasivas& altas, double idTalon, const QString& cuenta, const QString& numero) {
            frmVerTalon ver(altas, idTalon, cuenta, numero);
            Ventanas::modal(ver);
        });
    frmZVI::fijarComando(QStringLiteral("AUTOREMESAR"), [](frmZVI& w) {
        frmAutoRemesar remesar(&w);
        Ventanas::modal(remesar);
    });
    // A distribution that worked goes on to the send of its remittances.
    frmAutoRemesar::fijarAbrirExportacion([](QWidget* ventana) { FrmExportacion::abrir(ventana); });
}

} // namespace VentanasBulk
