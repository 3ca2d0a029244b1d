// Sends cut short by a crash: finished or taken back by the next export.

#include "CExportImport.h"

#include "CHistoricosCtrl.h"
#include "EnvioPendiente.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

bool esPropio(const QString& ruta, const Identidad& identidad)
{
    return !ruta.isEmpty() && identidad.valida() && Identidad::de(ruta) == identidad;
}

/// Removes `ruta` when it is still the file of the send.
void quitarSiPropio(const QString& ruta, const Identidad& identidad)
{
    if (esPropio(ruta, identidad))
        QFile::remove(ruta);
}

void marcarSinEnvio(const QString& copia, bool sinEnvio)
{
    if (copia.isEmpty())
        return;
    const QString marca = CHistoricosCtrl::marcaSinEnvio(copia);
    if (!sinEnvio) {
        QFile::remove(marca);
        return;
    }
    QFile f(marca);
    static_cast<void>(f.open(QIODevice::WriteOnly));
}

/// Copies the history copy `copia` into `f`; false when it cannot be read whole.
bool copiarDe(const QString& copia, FicheroEnvioTemporal& f)
{
    QFile origen(copia);
    if (!origen.open(QIODevice::ReadOnly))
        return false;
    while (!origen.atEnd()) {
        const QByteArray trozo = origen.read(1 << 20);
        if (trozo.isEmpty() && origen.error() != QFileDevice::NoError)
            return false;
        if (f.archivo().write(trozo) != trozo.size())
            FicheroEnvioTemporal::fallar(ENOSPC, f.ruta());
    }
    f.asentar();
    return true;
}

} // namespace

void CExportImport::completarEnviosPendientes()
{
    if (gdbDatos) {
        for (const auto& pendiente : EnvioPendiente::abandonados(gdbDatos->ruta())) {
            try {
                completarEnvio(*pendiente);
            } catch (const Failure&) {
                // It stays recorded for the next run; meanwhile the history
                // list shows the send without its file.
                marcarSinEnvio(pendiente->texto("copia"), true);
            }
        }
    }
    for (const QString& carpeta : {gstrDirExportacion, gstrDirHistorico})
        if (!carpeta.trimmed().isEmpty() && QFileInfo(carpeta).isDir())
            FicheroEnvioTemporal::limpiarRestos(carpeta);
}

void CExportImport::completarEnvio(EnvioPendiente& pendiente)
{
    const QString copia = pendiente.texto("copia");
    const QString temporal = pendiente.texto("temporal");
    const QString temporalCopia = pendiente.texto("temporalCopia");
    const Identidad idEnvio = Identidad::leer(pendiente.texto("temporalId"));
    const Identidad idCopia = Identidad::leer(pendiente.texto("temporalCopiaId"));
    const bool registrado =
        !copia.isEmpty()
        && gdbDatos
                   ->consulta(QStringLiteral("SELECT count(*) FROM Historicos WHERE Descripcion = ? AND IdHistorico > ?"),
                              {copia, pendiente.texto("historico").toLongLong()})
                   .value(0)
                   .toLongLong()
               > 0;
    // A hard link leaves the temporary name until it is removed.
    quitarSiPropio(temporalCopia, idCopia);
    if (!registrado) {
        // Never recorded: nothing of it may reach the bank or stay.
        quitarSiPropio(copia, idCopia);
        quitarSiPropio(temporal, idEnvio);
        pendiente.terminar();
        return;
    }

    const NombreEnvio nombre{pendiente.texto("carpeta"), pendiente.texto("raiz"), pendiente.texto("extension"),
                             pendiente.datos().value(QStringLiteral("elegido")).toBool()};
    const QString intentado = pendiente.texto("envio");
    if (esPropio(intentado, idEnvio)) {
        // It had its name already.
        quitarSiPropio(temporal, idEnvio);
        marcarSinEnvio(copia, false);
        pendiente.terminar();
        return;
    }
    std::unique_ptr<FicheroEnvioTemporal> fichero = FicheroEnvioTemporal::adoptar(temporal, idEnvio);
    if (!fichero) {
        if (!temporal.isEmpty() && QFileInfo::exists(temporal))
            return; // not to be taken now: the next run tries again
        // Once its naming began, a missing file may have had its name and
        // been taken away since: made again it would be a second send.
        if (!intentado.isEmpty() || !QFileInfo(copia).isFile()) {
            marcarSinEnvio(copia, true);
            pendiente.terminar();
            return;
        }
        fichero = std::make_unique<FicheroEnvioTemporal>(nombreLibre(nombre));
        if (!copiarDe(copia, *fichero)) {
            marcarSinEnvio(copia, true);
            return;
        }
        pendiente.anotar({{QStringLiteral("temporal"), fichero->ruta()},
                          {QStringLiteral("temporalId"), fichero->identidad().texto()}});
    }

    const auto anotar = [&pendiente](const QString& ruta) { pendiente.anotar({{QStringLiteral("envio"), ruta}}); };
    if (nombre.elegido) {
        // The clerk's own name replaces only the file he agreed to replace.
        const QString destino = nombreLibre(nombre);
        const QString actual = FicheroEnvioTemporal::firma(destino);
        anotar(destino);
        bool nombrado = false;
        if (actual.isEmpty())
            nombrado = fichero->nombrarSinSustituir(destino);
        else if (actual == pendiente.texto("sustituible")) {
            fichero->nombrarSustituyendo(destino);
            nombrado = true;
        }
        if (!nombrado) {
            marcarSinEnvio(copia, true);
            pendiente.terminar();
            return;
        }
    } else {
        nombrar(*fichero, nombre, QString(), anotar);
    }
    marcarSinEnvio(copia, false);
    pendiente.terminar();
}
