#pragma once

#include "EnviosEnCurso.h"
#include "PuestoEnvio.h"
#include "TransaccionBD.h"
#include "cConexion.h"

/// Writes `fila` into the journal of sends in progress of the open database
/// (at `rutaBD`) as a send of this workstation writes it: with the
/// database's machine, identity and path.
inline void apuntarEnvioEnCurso(EnviosEnCurso::Fila fila, const QString& rutaBD)
{
    const PuestoEnvio::IdentidadBD bd = PuestoEnvio::IdentidadBD::de(rutaBD);
    fila.maquina = bd.maquina;
    fila.identidadBD = bd.identidad;
    fila.rutaBD = bd.ruta;
    TransaccionBD t;
    EnviosEnCurso::crearTabla(*gdbDatos);
    EnviosEnCurso::insertar(*gdbDatos, fila);
    t.commit();
}
