/*
 * Wraps the POSIX calls for opening, listing, syncing and locking files, and reports failures as
 * errno values or Cerrojo states. Opening by path for alcanzarCarpeta and listar goes through one
 * replaceable function pointer, and locking goes through another. Those pointers, the lock wait
 * and the current deadline are function-local statics shared by the whole process. esperarCerrojo
 * fixes its limit once on entry, from that wait and the deadline a live PlazoCerrojo has set.
 */
#include "ArchivosEnvio.h"

#include "BloqueoPresencia.h"
#include "cConexion.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ArchivosEnvio {

namespace {
Bloquear& bloqueador()
{
    static Bloquear b = &::flock;
    return b;
}

int& esperaCerrojo()
{
    static int ms = kEsperaCerrojo;
    return ms;
}

/// The end of every wait, while a PlazoCerrojo runs.
std::optional<std::chrono::steady_clock::time_point>& finEsperas()
{
    static std::optional<std::chrono::steady_clock::time_point> fin;
    return fin;
}

int abrirDeVerdad(const char* ruta, int flags) { return ::open(ruta, flags); }

Abrir& abridor()
{
    static Abrir a = &abrirDeVerdad;
    return a;
}

/// A lock held by another open file.
bool ocupado(int error) { return error == EWOULDBLOCK || error == EAGAIN; }
} // namespace

QByteArray nativa(const QString& ruta) { return QFile::encodeName(ruta); }

bool mismoFichero(int fd, const QString& ruta)
{
    struct stat abierto;
    struct stat nombrado;
    // Device and inode together identify a file, so a replacement under the same name gives false,
    // as does a missing name or a symbolic link.
    return ::fstat(fd, &abierto) == 0 && ::lstat(nativa(ruta).constData(), &nombrado) == 0
           && S_ISREG(nombrado.st_mode) && abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

void sincronizarCarpeta(const QString& carpeta)
{
    const int fd = ::open(nativa(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool quieto(int fd)
{
    struct stat st {};
    // Strictly more: 3600 seconds of age is not yet quiet, 3601 is. A modification time in the
    // future gives a negative age, so false.
    return ::fstat(fd, &st) == 0 && ::time(nullptr) - st.st_mtime > kSegundosSinCerrojo;
}

Cerrojo tomarCerrojo(int fd)
{
    if (bloqueador()(fd, LOCK_EX | LOCK_NB) == 0)
        return Cerrojo::Tomado;
    // An interrupted call counts as busy because this function makes a single attempt.
    return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR ? Cerrojo::Ocupado : Cerrojo::SinCerrojos;
}

Cerrojo esperarCerrojo(int fd)
{
    // Tried again and again rather than waited for in one call: a call that
    // blocks would wait as long as the other process holds it.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaCerrojoVigente());
    for (;;) {
        if (bloqueador()(fd, LOCK_EX | LOCK_NB) == 0)
            return Cerrojo::Tomado;
        if (errno == EINTR)
            continue;
        if (!ocupado(errno))
            return Cerrojo::SinCerrojos;
        // Checked after an attempt, so a wait of 0 still tries the lock once.
        if (std::chrono::steady_clock::now() >= limite)
            return Cerrojo::Ocupado;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void fijarEsperaCerrojo(int ms)
{
    esperaCerrojo() = ms < 0 ? kEsperaCerrojo : ms;
}

int esperaCerrojoVigente()
{
    if (!finEsperas())
        return esperaCerrojo();
    const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(*finEsperas()
                                                                              - std::chrono::steady_clock::now());
    // With a wait of 3000 ms, 1200 ms left gives 1200, 5000 left gives 3000, and a deadline
    // already passed gives 0.
    return int(std::clamp<qint64>(queda.count(), 0, esperaCerrojo()));
}

PlazoCerrojo::PlazoCerrojo(int ms) : m_antes(finEsperas())
{
    // An enclosing deadline, if there is one, stays in force.
    if (ms < 0)
        return;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A nested deadline can only shorten the outer one: with 500 ms left outside, asking for 2000
    // still ends at 500.
    finEsperas() = m_antes ? std::min(*m_antes, fin) : fin;
}

PlazoCerrojo::~PlazoCerrojo() { finEsperas() = m_antes; }

void fijarBloquear(Bloquear b)
{
    // A replacement must set errno when it fails, since the callers choose their result from it.
    bloqueador() = b ? b : &::flock;
}

int abrir(const QString& ruta, int flags)
{
    return abridor()(nativa(ruta).constData(), flags);
}

void fijarAbrir(Abrir a)
{
    abridor() = a ? a : &abrirDeVerdad;
}

int alcanzarCarpeta(const QString& carpeta)
{
    // An empty name would otherwise become "/." and test the root folder.
    if (carpeta.trimmed().isEmpty())
        return ENOENT;
    // Its entry "." is looked up inside it: that needs the right to search
    // it, which reaching its files by name needs too.
    const int fd = abrir(carpeta + QStringLiteral("/."), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

int listar(const QString& carpeta, QStringList& nombres)
{
    nombres.clear();
    const int fd = abrir(carpeta, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // On success the stream owns fd, and closedir closes it; on failure fd must be closed here.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            error = errno;
            break;
        }
        if (e->d_name[0] != '.')
            nombres << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    if (error)
        nombres.clear();
    else
        nombres.sort();
    return error;
}

void comoLaBaseDeDatos(int fd)
{
    // Without an open database there is no mode or group to copy, and the file keeps its own.
    if (gdbDatos)
        static_cast<void>(BloqueoPresencia::comoLaBaseDeDatos(fd, gdbDatos->ruta()));
}

} // namespace ArchivosEnvio
