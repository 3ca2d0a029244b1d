#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

/// What the send's files and their recovery share about files on the disk:
/// their native names, whether a name still holds an open file, a folder's
/// entries made to last, the advisory locks and the permissions they take
/// from the database.
namespace ArchivosEnvio {

QByteArray nativa(const QString& ruta);

/// Whether `ruta` still names the file open as `fd` (its link not followed).
bool mismoFichero(int fd, const QString& ruta);

/// Writes the entries of `carpeta` to the disk, so that a name given or
/// taken there lasts a crash; best effort.
void sincronizarCarpeta(const QString& carpeta);

enum class Cerrojo {
    Tomado,     // this open file holds the exclusive lock
    Ocupado,    // another open file holds it
    SinCerrojos // the file system has no such locks
};
/// Where the file system has no such locks, a temporary file of a send that
/// has not changed for this long is taken for one nobody is writing any more.
constexpr qint64 kSegundosSinCerrojo = 3600;
/// Whether the file open as `fd` has not changed for kSegundosSinCerrojo, by
/// this machine's clock.
bool quieto(int fd);

/// Takes the exclusive advisory lock of `fd` without waiting.
Cerrojo tomarCerrojo(int fd);
/// Takes it, waiting while another open file holds it: for a file only a
/// passing clean-up may hold. The wait ends after kEsperaCerrojo (Ocupado
/// then): a process that holds it for good never freezes this one.
Cerrojo esperarCerrojo(int fd);
/// How long esperarCerrojo waits at most, in ms.
constexpr int kEsperaCerrojo = 3000;
/// Test seam: the wait of esperarCerrojo from now on (negative: kEsperaCerrojo).
void fijarEsperaCerrojo(int ms);
/// How long esperarCerrojo would wait now at most, in ms: its wait, or less
/// while a PlazoCerrojo runs.
int esperaCerrojoVigente();
/// While it lives, every esperarCerrojo ends by `ms` from its making (none
/// for a negative `ms`): a run that must not hold the clerk (the logon's
/// recovery) waits that long in all.
class PlazoCerrojo {
public:
    explicit PlazoCerrojo(int ms);
    ~PlazoCerrojo();
    PlazoCerrojo(const PlazoCerrojo&) = delete;
    PlazoCerrojo& operator=(const PlazoCerrojo&) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> m_antes;
};
/// What takes the lock (flock(2) by default); tests stand in a file system
/// without it.
using Bloquear = int (*)(int fd, int operacion);
void fijarBloquear(Bloquear b);

/// Opens `ruta` as open(2) does with `flags`: through the seam below, so
/// that tests stand in a folder or file this user may not open (as root
/// permissions do not bite).
int abrir(const QString& ruta, int flags);
using Abrir = int (*)(const char* ruta, int flags);
void fijarAbrir(Abrir a);
/// 0 when the folder `carpeta` is there and this user may reach its files
/// by name; else the system's error (ENOENT for one missing or unmounted,
/// EACCES for one he may not search).
int alcanzarCarpeta(const QString& carpeta);

/// The names in the folder `carpeta`, opened through the seam above, those
/// that start with a dot left out, sorted, into `nombres`: 0, or the
/// system's error when it could not be listed whole (`nombres` empty then:
/// a listing that failed says nothing of what is there).
int listar(const QString& carpeta, QStringList& nombres);

/// Gives the new file open as `fd` the database file's mode and group, so
/// that every user who shares the database may finish, mark or read it
/// (BloqueoPresencia::comoLaBaseDeDatos, as the upkeep's files).
void comoLaBaseDeDatos(int fd);

} // namespace ArchivosEnvio
