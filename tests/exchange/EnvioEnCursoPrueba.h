#pragma once

#include "EnviosEnCurso.h"
#include "PuestoEnvio.h"
#include "TransaccionBD.h"
#include "cConexion.h"

/// A send's row of the day 16/03/2026, its token `token`, its history row
/// `historico`, of the one remittance `remesa` described as `descripcion`.
inline EnviosEnCurso::Fila filaDeEnvio(const QString& token, qint64 historico, const QString& remesa,
                                       const QString& descripcion)
{
    EnviosEnCurso::Fila fila;
    fila.token = token;
    fila.fecha = QDate(2026, 3, 16);
    fila.historico = historico;
    fila.remesas = QStringList{remesa};
    fila.descripciones = QStringList{descripcion};
    return fila;
}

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
