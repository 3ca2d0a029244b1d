// Sends cut short by a crash: finished, found done or marked by the next
// export and by the start of the main window, and told to the clerk. Each
// step has its file (PasosRecuperacion).

#include "CExportImport.h"
#include "PasosRecuperacion.h"

#include "ArchivosEnvio.h"
#include "PuestoEnvio.h"
#include "cConexion.h"

using namespace recuperacion;

RecuperacionEnvios CExportImport::completarEnviosPendientes(Momento momento)
{
    using Pasos = PasosRecuperacion;
    RecuperacionEnvios hecho;
    if (!gdbDatos)
        return hecho;
    const QString rutaBD = gdbDatos->ruta();
    const bool acceso = momento == Momento::Acceso;
    const EsperaBreve espera(acceso);
    // A file another process holds keeps the logon no longer than the
    // database does.
    const ArchivosEnvio::PlazoCerrojo plazoCerrojo(acceso ? kEsperaAcceso : -1);
    leerRegistrosAnteriores(rutaBD, hecho);

    Vista v;
    v.fichero = PuestoEnvio::IdentidadBD::de(rutaBD);
    v.proceso = PuestoEnvio::proceso();
    std::optional<std::vector<Fila>> tomadas = Pasos::reclamar(v, rutaBD, acceso, hecho);
    if (!tomadas)
        return hecho;
    for (Fila& f : *tomadas) {
        enMarcha().insert(f.token);
        if (alPaso())
            alPaso()("reclamada");
        Pasos::Decision r = Pasos::decidir(f, v, rutaBD);
        Pasos::guardar(f, r, v);
        enMarcha().remove(f.token);
        const Pasos::Marcado m = Pasos::marcar(f, r, v, rutaBD);
        Pasos::contar(f, r, m, v, rutaBD, hecho);
    }
    Pasos::dejarMarcas(v, rutaBD);
    Pasos::limpiar(v, rutaBD, hecho);
    return hecho;
}
