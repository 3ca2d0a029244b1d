#include "CierreAplicacion.h"

#include "Failure.h"
#include "MantenimientoBD.h"
#include "ManejoFallos.h"
#include "cConexion.h"

namespace CierreAplicacion {

void cerrarBaseDatos()
{
    bool cerrada = false;
    try {
        cerrada = gobjConexion->closeConnection();
    } catch (const Failure& f) {
        ManejoFallos::mostrar(f);
    }
    // An open file is never compacted under the program's feet.
    if (cerrada)
        Tools::CompactarBDSalida();
    gobjConexion.Liberar();
}

} // namespace CierreAplicacion
