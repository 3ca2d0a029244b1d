// The recovery cleans up the temporary files this database made that no
// send in progress names.

#include "CExportImport.h"
#include "PasosRecuperacion.h"

#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "CHistoricosCtrl.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace recuperacion;

void PasosRecuperacion::limpiar(const Vista& v, const QString& rutaBD, RecuperacionEnvios& hecho)
{
    // The temporary files this database made that no send in progress
    // names: an export killed before its commit left them.
    // Those an earlier build named after the file go too: a copy's file is
    // another, so its names never reach the original's.
    QStringList ids{PuestoEnvio::idTemporales(rutaBD)};
    if (!ids.contains(PuestoEnvio::idTemporalesAnterior(rutaBD)))
        ids << PuestoEnvio::idTemporalesAnterior(rutaBD);
    // A row keeps its temporary files by their unique names, in whatever
    // folder they are reached.
    const auto reservados = [] {
        FicheroEnvioTemporal::Reservados r;
        for (const Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            // A marked send's history copy left under its temporary name is
            // all that is left of its bytes: kept wherever the history list
            // finds it, the history folder moved too.
            if (f.etapa == QLatin1String(EnviosEnCurso::kMarcado)) {
                r.rutas << f.temporalCopia;
                r.identidades << Identidad::leer(f.copiaId);
                continue;
            }
            for (const auto& [ruta, identidad] : {std::pair{f.temporal, f.temporalId}, {f.temporalCopia, f.copiaId}}) {
                r.rutas << ruta;
                r.identidades << Identidad::leer(identidad);
            }
        }
        return r;
    };
    for (const QString& carpeta : {gstrDirExportacion, gstrDirHistorico})
        if (!carpeta.trimmed().isEmpty() && QFileInfo(carpeta).isDir())
            for (const QString& id : std::as_const(ids))
                FicheroEnvioTemporal::limpiarRestos(carpeta, id, reservados);
    // Those its own rows name under the id it had before it took its own
    // (put back from a backup, moved to another file system): no other
    // database's clean-up takes them.
    QStringList suyos;
    try {
        for (const Fila& f : EnviosEnCurso::leer(*gdbDatos))
            if (dePropia(f, v))
                for (const QString& ruta : {f.temporal, f.temporalCopia})
                    suyos << ruta << rutaDesdeEstaBD(ruta, f, rutaBD);
    } catch (const Failure&) {
        // Unknown now: the next recovery sees them.
        suyos.clear();
    }
    FicheroEnvioTemporal::quitarRestos(suyos, reservados);
    // The clerk's own file, moved aside when a send that was to replace it
    // was cut short: the send, marked, never takes its name. Where it stays
    // is told until he has read it once.
    try {
        for (const Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado) || !f.elegido || !dePropia(f, v))
                continue;
            const QString elegido = QDir(carpetaDesdeEstaBD(f.carpeta, f, rutaBD)).filePath(f.raiz + f.extension);
            const QString queda =
                FicheroEnvioTemporal::devolverApartado(rutaDesdeEstaBD(f.temporal, f, rutaBD), elegido);
            if (!queda.isEmpty() && queda != f.apartadoDicho)
                hecho.apartados << RecuperacionEnvios::Apartado{elegido, queda, f.token};
        }
    } catch (const Failure&) {
        // Unknown now: the next recovery looks again.
    }
    devolverApartados(ids);
}

void PasosRecuperacion::devolverApartados(const QStringList& ids)
{
    // His file moved aside for a send taken back since, which could not get
    // its name back then (he was told where it stayed): no row names it any
    // more, and it gets its name back once the name is free. One a row still
    // names is that send's to give back.
    QSet<QString> nombrados;
    try {
        for (const Fila& f : EnviosEnCurso::leer(*gdbDatos))
            nombrados << QFileInfo(f.temporal).fileName();
    } catch (const Failure&) {
        // Unknown now: the next recovery looks again.
        return;
    }
    const QString carpeta = gstrDirExportacion;
    if (carpeta.trimmed().isEmpty() || !QFileInfo(carpeta).isDir())
        return;
    const QDir dir(carpeta);
    const QString sufijo = FicheroEnvioTemporal::apartadoDe(QString());
    for (const QString& nombre : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!nombre.endsWith(sufijo))
            continue;
        const QString temporal = dir.filePath(nombre.chopped(sufijo.size()));
        const QString destino = FicheroEnvioTemporal::destinoDe(temporal);
        if (destino.isEmpty() || !ids.contains(FicheroEnvioTemporal::idBaseDatosDe(temporal))
            || nombrados.contains(QFileInfo(temporal).fileName()))
            continue;
        FicheroEnvioTemporal::devolverApartado(temporal, dir.filePath(destino));
    }
}
