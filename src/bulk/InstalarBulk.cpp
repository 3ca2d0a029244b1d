#include "InstalarBulk.h"

#include "FrmAltasMasivas.h"
#include "Ventanas.h"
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
}

} // namespace VentanasBulk
