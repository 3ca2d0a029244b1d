#include "InstalarBulk.h"

#include "FrmAltasMasivas.h"
#include "Ventanas.h"
#include "frmZVI.h"

namespace VentanasBulk {

void instalar()
{
    frmZVI::fijarComando(QStringLiteral("ALTAMASIVA"), [](frmZVI& w) {
        FrmAltasMasivas alta(&w);
        Ventanas::modal(alta);
    });
}

} // namespace VentanasBulk
