#include "InstalarBulk.h"

#include "FrmAltasMasivas.h"
#include "Ventanas.h"
#include "frmAutoRemesar.h"
#include "frmZVI.h"

namespace VentanasBulk {

void instalar()
{
    frmZVI::fijarComando(QStringLiteral("ALTAMASIVA"), [](frmZVI& w) {
        FrmAltasMasivas alta(&w);
        Ventanas::modal(alta);
    });
    frmZVI::fijarComando(QStringLiteral("AUTOREMESAR"), [](frmZVI& w) {
        frmAutoRemesar remesar(&w);
        Ventanas::modal(remesar);
    });
}

} // namespace VentanasBulk
