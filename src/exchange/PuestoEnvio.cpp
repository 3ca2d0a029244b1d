#include "PuestoEnvio.h"

#include "FicheroEnvioTemporal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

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
    const QStringList partes = quien.split(QLatin1Char(' '));
    if (partes.size() != 4 || partes[0] != maquina())
        return true;
    if (partes[1] != arranque())
        return false;
    const QString inicio = inicioProceso(partes[2].toLongLong());
    return !inicio.isEmpty() && inicio == partes[3];
}

IdentidadBD IdentidadBD::de(const QString& rutaBD)
{
    const QString real = realDe(rutaBD);
    return {PuestoEnvio::maquina(), FicheroEnvioTemporal::Identidad::de(real).texto(), real};
}

namespace {
/// The same file by its node: with the birth time where both know it (a
/// device number may change when a file system is mounted again), else on
/// the same device.
bool mismoNodo(const QString& uno, const QString& otro)
{
    const auto a = FicheroEnvioTemporal::Identidad::leer(uno);
    const auto b = FicheroEnvioTemporal::Identidad::leer(otro);
    if (!a.valida() || a.nodo != b.nodo)
        return false;
    return a.nacimiento != 0 && b.nacimiento != 0 ? a.nacimiento == b.nacimiento : a.dispositivo == b.dispositivo;
}
} // namespace

bool IdentidadBD::esLaMisma(const IdentidadBD& otra) const
{
    return maquina == otra.maquina && (mismoNodo(identidad, otra.identidad) || (!ruta.isEmpty() && ruta == otra.ruta));
}

bool IdentidadBD::mismoFichero(const IdentidadBD& otra) const
{
    const auto a = FicheroEnvioTemporal::Identidad::leer(identidad);
    const auto b = FicheroEnvioTemporal::Identidad::leer(otra.identidad);
    return a.valida() && a.nodo == b.nodo && (a.nacimiento == 0 || b.nacimiento == 0 || a.nacimiento == b.nacimiento);
}

QString idTemporales(const QString& rutaBD)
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
