// Sends cut short by a crash: finished or taken back by the next export and
// by the start of the main window, and told to the clerk.

#include "CExportImport.h"

#include "ArchivosEnvio.h"
#include "CHistoricosCtrl.h"
#include "EnvioPendiente.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "MsgBox.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;
using P = EnvioPendiente;

const QString kCrLf = QStringLiteral("\r\n");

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

/// Marks the send of the copy `copia` as having no send file (or takes the
/// mark away); the reason the mark could not be written, else "".
QString marcarSinEnvio(const QString& copia, bool sinEnvio)
{
    if (copia.isEmpty())
        return QString();
    const QString marca = CHistoricosCtrl::marcaSinEnvio(copia);
    if (!sinEnvio) {
        QFile::remove(marca);
        return QString();
    }
    const int fd = ::open(ArchivosEnvio::nativa(marca).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ArchivosEnvio::comoLaBaseDeDatos(fd);
    ::close(fd);
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(marca).absolutePath());
    return QString();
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

enum class Registro { No, Si, Dudoso };

/// Whether the send of the record committed its history rows. A row names
/// the copy as it was stored; the copy's file identity tells this send's
/// copy from another send's that took the same name later. Ids and their
/// order tell nothing: a deleted newest row gives its id again.
Registro registro(const EnvioPendiente& p)
{
    const QString copia = p.texto(P::kCopia);
    if (copia.isEmpty())
        return Registro::No;
    const qint64 filas = gdbDatos
                             ->consulta(QStringLiteral("SELECT count(*) FROM Historicos "
                                                       "WHERE Descripcion = ? COLLATE BINARY"),
                                        {ValoresDatos::texto(copia)})
                             .value(0)
                             .toLongLong();
    if (filas == 0)
        return Registro::No;
    if (esPropio(copia, Identidad::leer(p.texto(P::kCopiaId))))
        return Registro::Si;
    // Its copy is gone: its row, if it is one, has lost it. With another
    // file under the name, a single row is that file's.
    if (!QFileInfo::exists(copia) && !QFileInfo(copia).isSymLink())
        return Registro::Dudoso;
    return filas > 1 ? Registro::Dudoso : Registro::No;
}

/// The send's day and the descriptions of its remittances.
RecuperacionEnvios::SinFichero sinFichero(const EnvioPendiente& p)
{
    RecuperacionEnvios::SinFichero s;
    s.fecha = QDate::fromString(p.texto(P::kFecha), Qt::ISODate);
    for (const QString& id : p.texto(P::kRemesas).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QVariant d =
            gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"), {id.toLongLong()})
                .value(0);
        s.remesas << (d.toString().isEmpty() ? id : d.toString());
    }
    return s;
}

/// The send recorded without its send file is marked and told.
void marcar(const EnvioPendiente& p, RecuperacionEnvios& hecho)
{
    RecuperacionEnvios::SinFichero s = sinFichero(p);
    s.error = marcarSinEnvio(p.texto(P::kCopia), true);
    s.marcado = s.error.isEmpty();
    hecho.sinFichero << s;
}

} // namespace

QString RecuperacionEnvios::texto() const
{
    QStringList partes;
    for (const QString& ruta : terminados) {
        const QFileInfo f(ruta);
        partes << QStringLiteral("Se completó un envío que había quedado interrumpido: el fichero de envío %1 "
                                 "está en la carpeta %2.")
                      .arg(f.fileName(), QDir::toNativeSeparators(f.absolutePath()));
    }
    for (const SinFichero& s : sinFichero) {
        QString t = QStringLiteral("No se pudo completar el envío del %1 de las remesas %2: consta como enviado "
                                   "pero no tiene fichero de envío.")
                        .arg(s.fecha.toString(QStringLiteral("dd/MM/yyyy")), s.remesas.join(QStringLiteral(", ")));
        if (s.marcado)
            t += QStringLiteral(" En la lista del histórico aparece en naranja.");
        else
            t += QStringLiteral(" Tampoco se pudo marcar en la lista del histórico (%1).").arg(s.error);
        partes << t;
    }
    return partes.join(kCrLf + kCrLf);
}

RecuperacionEnvios CExportImport::completarEnviosPendientes()
{
    RecuperacionEnvios hecho;
    if (gdbDatos) {
        for (const auto& pendiente : EnvioPendiente::abandonados(gdbDatos->ruta())) {
            try {
                completarEnvio(*pendiente, hecho);
            } catch (const Failure&) {
                // It stays recorded for the next run; meanwhile the history
                // list shows the send without its file.
                marcar(*pendiente, hecho);
            }
        }
    }
    const QString rutaBD = gdbDatos ? gdbDatos->ruta() : QString();
    for (const QString& carpeta : {gstrDirExportacion, gstrDirHistorico})
        if (!carpeta.trimmed().isEmpty() && QFileInfo(carpeta).isDir())
            FicheroEnvioTemporal::limpiarRestos(carpeta,
                                                [&rutaBD] { return EnvioPendiente::temporalesReservados(rutaBD); });
    return hecho;
}

void CExportImport::completarEnviosPendientesYAvisar()
{
    const RecuperacionEnvios hecho = completarEnviosPendientes();
    if (hecho.vacia())
        return;
    MsgBox::Show(hecho.texto(), hecho.sinFichero.isEmpty() ? vb::vbInformation : vb::vbExclamation,
                 MsgBox::tituloAplicacion());
}

void CExportImport::completarEnvio(EnvioPendiente& pendiente, RecuperacionEnvios& hecho)
{
    const QString copia = pendiente.texto(P::kCopia);
    const QString temporal = pendiente.texto(P::kTemporal);
    const Identidad idEnvio = Identidad::leer(pendiente.texto(P::kTemporalId));
    const Identidad idCopia = Identidad::leer(pendiente.texto(P::kCopiaId));
    // A hard link leaves the temporary name until it is removed.
    quitarSiPropio(pendiente.texto(P::kTemporalCopia), idCopia);
    switch (registro(pendiente)) {
    case Registro::No:
        // Never recorded: nothing of it may reach the bank or stay.
        if (esPropio(copia, idCopia))
            marcarSinEnvio(copia, false);
        quitarSiPropio(copia, idCopia);
        quitarSiPropio(temporal, idEnvio);
        pendiente.terminar();
        return;
    case Registro::Dudoso:
        // It may be recorded: never written again, but marked.
        quitarSiPropio(temporal, idEnvio);
        marcar(pendiente, hecho);
        pendiente.terminar();
        return;
    case Registro::Si:
        break;
    }

    const NombreEnvio nombre{pendiente.texto(P::kCarpeta), pendiente.texto(P::kRaiz), pendiente.texto(P::kExtension),
                             pendiente.marcado(P::kElegido)};
    const QString intentado = pendiente.texto(P::kEnvio);
    if (pendiente.marcado(P::kNombrado) || esPropio(intentado, idEnvio)) {
        // It had its name already; the clerk may have taken it since.
        quitarSiPropio(temporal, idEnvio);
        marcarSinEnvio(copia, false);
        pendiente.terminar();
        return;
    }
    if (pendiente.marcado(P::kEnlace)) {
        // Cut between the link and the removal of the temporary name: the
        // send file may have had its name and been taken away since.
        quitarSiPropio(temporal, idEnvio);
        marcar(pendiente, hecho);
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
            marcar(pendiente, hecho);
            pendiente.terminar();
            return;
        }
        fichero = std::make_unique<FicheroEnvioTemporal>(nombreLibre(nombre));
        if (!copiarDe(copia, *fichero)) {
            marcar(pendiente, hecho);
            return;
        }
        pendiente.anotar({{QLatin1String(P::kTemporal), fichero->ruta()},
                          {QLatin1String(P::kTemporalId), fichero->identidad().texto()}});
    }

    const auto anotar = [&pendiente](const QString& ruta) { pendiente.anotar({{QLatin1String(P::kEnvio), ruta}}); };
    const auto etapa = [&pendiente](const char* e) {
        if (std::strcmp(e, "enlace") == 0 || std::strcmp(e, "sinenlace") == 0)
            pendiente.anotar({{QLatin1String(P::kEnlace), std::strcmp(e, "enlace") == 0}});
    };
    QString destino;
    if (nombre.elegido) {
        // The clerk's own name replaces only the file he agreed to replace.
        destino = nombreLibre(nombre);
        const QString actual = FicheroEnvioTemporal::firma(destino);
        anotar(destino);
        bool nombrado = false;
        if (actual.isEmpty())
            nombrado = fichero->nombrarSinSustituir(destino, etapa);
        else if (actual == pendiente.texto(P::kSustituible)) {
            fichero->nombrarSustituyendo(destino);
            nombrado = true;
        }
        if (!nombrado) {
            marcar(pendiente, hecho);
            pendiente.terminar();
            return;
        }
    } else {
        destino = nombrar(*fichero, nombre, QString(), anotar, etapa);
    }
    pendiente.anotar({{QLatin1String(P::kNombrado), true}});
    marcarSinEnvio(copia, false);
    hecho.terminados << destino;
    pendiente.terminar();
}
