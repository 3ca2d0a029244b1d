#include "InstalarEntry.h"

#include "FrmMantenimientoTalones.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "frmZVI.h"

namespace VentanasEntry {

void instalar()
{
    frmZVI::fijarVentanaTalones([](frmZVI& principal, double IdRemesa, double IdTalon) {
        FrmMantenimientoTalones ventana(&principal);
        ventana.IdRemesa = IdRemesa;
        ventana.IdTalon = IdTalon;
        Ventanas::modal(ventana);
        // The main window reloads its document grid after every opening.
        gblnTalonGrabado = false;
    });
}

} // namespace VentanasEntry
