/*
 * Works on open descriptors and paths for the sending code: it recognises a file by its identity,
 * flushes folders and takes advisory locks. Both lock functions call through one replaceable
 * function pointer, flock at first, so that a substitute set with fijarBloquear reaches later lock
 * attempts.
 */
#include "ArchivosEnvio.h"

#include "BloqueoPresencia.h"
#include "cConexion.h"

#include <QFile>

#include <cerrno>
#include <ctime>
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
} // namespace

QByteArray nativa(const QString& ruta) { return QFile::encodeName(ruta); }

// Device and inode must agree, and lstat does not follow links: a symbolic link at `ruta` gives
// false even when it leads to the open file.
bool mismoFichero(int fd, const QString& ruta)
{
    struct stat abierto;
    struct stat nombrado;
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
    return ::fstat(fd, &st) == 0 && ::time(nullptr) - st.st_mtime > kSegundosSinCerrojo;
}

Cerrojo tomarCerrojo(int fd)
{
    if (bloqueador()(fd, LOCK_EX | LOCK_NB) == 0)
        return Cerrojo::Tomado;
    // An interrupted attempt counts as busy, not as a file system without locks.
    return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR ? Cerrojo::Ocupado : Cerrojo::SinCerrojos;
}

Cerrojo esperarCerrojo(int fd)
{
    for (;;) {
        if (bloqueador()(fd, LOCK_EX) == 0)
            return Cerrojo::Tomado;
        if (errno != EINTR)
            return errno == EWOULDBLOCK || errno == EAGAIN ? Cerrojo::Ocupado : Cerrojo::SinCerrojos;
    }
}

void fijarBloquear(Bloquear b)
{
    bloqueador() = b ? b : &::flock;
}

void comoLaBaseDeDatos(int fd)
{
    if (gdbDatos)
        static_cast<void>(BloqueoPresencia::comoLaBaseDeDatos(fd, gdbDatos->ruta()));
}

} // namespace ArchivosEnvio
