#include "PuestoEnvio.h"

#include "ArchivosEnvio.h"

#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "cConexion.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PuestoEnvio {

namespace {

QString& maquinaFijada()
{
    static QString m;
    return m;
}

QString leerTexto(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

/// When the process `pid` of this boot started (clock ticks since the boot);
/// "" when there is no such process.
QString inicioProceso(qint64 pid)
{
    const QString stat = leerTexto(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = stat.lastIndexOf(QLatin1Char(')'));
    if (fin < 0)
        return QString();
    // Field 22; the command name before it may hold blanks.
    return stat.mid(fin + 2).split(QLatin1Char(' ')).value(19);
}

QString arranque()
{
    return leerTexto(QStringLiteral("/proc/sys/kernel/random/boot_id"));
}

QString realDe(const QString& rutaBD)
{
    const QFileInfo f(rutaBD);
    const QString canonica = f.canonicalFilePath();
    return canonica.isEmpty() ? f.absoluteFilePath() : canonica;
}

/// A process as `proceso()` wrote it: its machine (whose name may hold
/// blanks), boot, id and start; empty when it is not one.
QStringList partesDe(const QString& quien)
{
    QStringList partes = quien.split(QLatin1Char(' '));
    if (partes.size() < 4)
        return {};
    const QStringList fin = partes.mid(partes.size() - 3);
    partes.resize(partes.size() - 3);
    return QStringList{partes.join(QLatin1Char(' '))} + fin;
}

/// Whether the process of this boot `pid`, started at `inicio`, runs.
bool enMarcha(const QString& pid, const QString& inicio)
{
    const QString ahora = inicioProceso(pid.toLongLong());
    return !ahora.isEmpty() && ahora == inicio;
}

} // namespace

QString maquina()
{
    if (!maquinaFijada().isEmpty())
        return maquinaFijada();
    for (const char* ruta : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QString id = leerTexto(QString::fromLatin1(ruta));
        if (!id.isEmpty())
            return id;
    }
    return QSysInfo::machineHostName();
}

void fijarMaquina(const QString& id)
{
    maquinaFijada() = id;
}

QString proceso()
{
    const qint64 pid = ::getpid();
    return QStringLiteral("%1 %2 %3 %4").arg(maquina(), arranque()).arg(pid).arg(inicioProceso(pid));
}

bool sigueEnMarcha(const QString& quien)
{
    const QStringList partes = partesDe(quien);
    if (partes.isEmpty() || partes[0] != maquina())
        return true;
    return partes[1] == arranque() && enMarcha(partes[2], partes[3]);
}

bool sigueEnMarchaAqui(const QString& quien)
{
    const QStringList partes = partesDe(quien);
    if (partes.isEmpty())
        return true;
    return partes[1] == arranque() && enMarcha(partes[2], partes[3]);
}

QString maquinaDe(const QString& quien)
{
    return partesDe(quien).value(0);
}

bool deEsteArranque(const QString& quien)
{
    const QStringList partes = partesDe(quien);
    return !partes.isEmpty() && partes[1] == arranque();
}

IdentidadBD IdentidadBD::de(const QString& rutaBD)
{
    const QString real = realDe(rutaBD);
    return {PuestoEnvio::maquina(), FicheroEnvioTemporal::Identidad::de(real).texto(), real};
}

namespace {
/// Whether the identities `uno` and `otro`, as the journal notes them, are
/// one file as `como` takes it.
bool igual(const QString& uno, const QString& otro, FicheroEnvioTemporal::Identidad::Igual como)
{
    return FicheroEnvioTemporal::Identidad::leer(uno).igual(FicheroEnvioTemporal::Identidad::leer(otro), como);
}
} // namespace

bool IdentidadBD::esLaMisma(const IdentidadBD& otra) const
{
    // A device number may change when a file system is mounted again: the
    // birth time tells the file where both know it.
    return maquina == otra.maquina
           && (igual(identidad, otra.identidad, FicheroEnvioTemporal::Identidad::Igual::Montada)
               || (!ruta.isEmpty() && ruta == otra.ruta));
}

bool IdentidadBD::mismoFichero(const IdentidadBD& otra) const
{
    return igual(identidad, otra.identidad, FicheroEnvioTemporal::Identidad::Igual::Compartida);
}

bool IdentidadBD::mismaVista(const IdentidadBD& otra) const
{
    return igual(identidad, otra.identidad, FicheroEnvioTemporal::Identidad::Igual::Exacta) && !ruta.isEmpty()
           && ruta == otra.ruta;
}

bool lugarIncierto(const QString& rutaBD)
{
    const QString carpeta = QFileInfo(rutaBD).absolutePath();
    const int error = ArchivosEnvio::alcanzarCarpeta(carpeta);
    return error != 0
           && ((error != ENOENT && error != ENOTDIR)
               || ArchivosEnvio::alcanzarCarpeta(QFileInfo(carpeta).absolutePath()) != 0);
}

BaseReconocida reconocer(BaseDatos& bd, const QString& rutaBD, bool crear)
{
    const IdentidadBD actual = IdentidadBD::de(rutaBD);
    BaseReconocida r;
    r.lugar = actual;
    const std::optional<EnviosEnCurso::Lugar> antes = EnviosEnCurso::lugar(bd);
    const auto fijar = [&](const QString& id) {
        EnviosEnCurso::fijarLugar(bd, {id, actual.maquina, actual.identidad, actual.ruta});
        r.id = id;
        r.lugar = actual;
    };
    const auto nuevoId = [] {
        return QStringLiteral("%1%2")
            .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
            .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    };
    if (!antes) {
        if (crear)
            fijar(nuevoId());
        return r;
    }
    // Another file than the one its id was last known by stands for the
    // database (put back from a backup, or moved to another file system):
    // it keeps its sends under an id of its own, since another file that
    // holds the same id (a second copy of that backup, the original moved
    // and its old place put back) may exist too.
    const auto renovar = [&] {
        const QString id = nuevoId();
        EnviosEnCurso::renovarId(bd, {id, actual.maquina, actual.identidad, actual.ruta}, antes->id);
        r.id = id;
        r.lugar = actual;
    };
    r.id = antes->id;
    r.lugar = {antes->maquina, antes->identidad, antes->ruta};
    // A look at the file that fails proves nothing: it stays the database
    // it was known as. One whose place was noted while it could not be
    // looked at is noted now.
    if (!FicheroEnvioTemporal::Identidad::leer(actual.identidad).valida())
        return r;
    if (!FicheroEnvioTemporal::Identidad::leer(antes->identidad).valida()) {
        fijar(antes->id);
        return r;
    }
    const auto alli = [&] {
        return IdentidadBD{actual.maquina, FicheroEnvioTemporal::Identidad::de(antes->ruta).texto(), antes->ruta};
    };
    // The very file, however it is reached (another path, a second mount,
    // another machine's share). Moved on this machine, it is noted where it
    // is now: a copy made later must find it there, not nothing.
    if (r.lugar.mismoFichero(actual)) {
        if (antes->maquina == actual.maquina && antes->ruta != actual.ruta && !alli().mismoFichero(actual))
            fijar(antes->id);
        return r;
    }
    if (antes->maquina == actual.maquina) {
        // A new file in its place that its own upkeep did not note: one
        // put back there.
        if (antes->ruta == actual.ruta) {
            renovar();
            return r;
        }
        // Moved only when its place can be looked at and holds nothing (its
        // folder gone too, from a folder that can be looked at). A place
        // that cannot be looked at may be gone for good: this file cannot
        // tell whether it is the database, and takes an id of its own at
        // once, its sends in progress left as a copy's.
        const auto sinSaber = [&] {
            fijar(nuevoId());
            r.incierta = true;
            return r;
        };
        if (lugarIncierto(antes->ruta))
            return sinSaber();
        const int error = ArchivosEnvio::alcanzarCarpeta(QFileInfo(antes->ruta).absolutePath());
        const IdentidadBD otro = alli();
        if (!FicheroEnvioTemporal::Identidad::leer(otro.identidad).valida()) {
            struct stat st {};
            if (error == 0 && (::lstat(ArchivosEnvio::nativa(antes->ruta).constData(), &st) == 0 || errno != ENOENT))
                return sinSaber();
            renovar();
            return r;
        }
        if (otro.mismoFichero(actual))
            return r;
    }
    // The original is still in its place, or lives on another machine in
    // another file: this is a copy, with temporary files of its own.
    fijar(nuevoId());
    r.copia = true;
    return r;
}

QString idTemporales(const QString& rutaBD)
{
    std::optional<EnviosEnCurso::Lugar> lugar;
    try {
        if (gdbDatos)
            lugar = EnviosEnCurso::lugar(*gdbDatos);
    } catch (const Failure&) {
        // Unknown now: the name an earlier build gave them.
    }
    if (!lugar)
        return idTemporalesAnterior(rutaBD);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(lugar->id.toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

QString idTemporalesAnterior(const QString& rutaBD)
{
    const auto id = FicheroEnvioTemporal::Identidad::de(realDe(rutaBD));
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(maquina().toUtf8());
    // Not the device: a file system mounted again may come back under
    // another number, and the database's leftovers would be nobody's.
    h.addData(QStringLiteral("\n%1:%2").arg(id.nodo).arg(id.nacimiento).toLatin1());
    return QString::fromLatin1(h.result().toHex().left(16));
}

} // namespace PuestoEnvio
