/*
 * Writes a file under a random temporary name beside its destination and gives it the final name
 * in a separate step. The constructor creates the file, the caller writes through it and calls
 * asentar, and one of the two naming methods then puts it in place. Naming flushes nothing, so
 * asentar has to come first. Until a naming succeeds m_nombrado is false, and the destructor
 * deletes the file.
 */
#include "FicheroEnvioTemporal.h"

#include "Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kFuente = QStringLiteral("CExportImport");

QByteArray nativa(const QString& ruta) { return QFile::encodeName(ruta); }

FicheroEnvioTemporal::Enlazar& enlazar()
{
    // One pointer for the whole process, so a replacement set by fijarEnlazar holds for every
    // object until it is set again.
    static FicheroEnvioTemporal::Enlazar e = &::link;
    return e;
}

/// A file system that has no hard links (exFAT, FAT, many network shares).
bool sinEnlaces(int error)
{
    // EPERM counts here because link(2) gives it on file systems without hard links; it leads to
    // the rename path instead of a permission failure.
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}
} // namespace

void FicheroEnvioTemporal::fijarEnlazar(Enlazar e)
{
    enlazar() = e ? e : &::link;
}

void FicheroEnvioTemporal::fallar(int error, const QString& ruta)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw Failure(ErrNum::PathNotFound, kFuente, QStringLiteral("No se ha encontrado la ruta de acceso '%1'").arg(ruta));
    case EACCES:
    case EPERM:
    case EROFS:
        throw Failure(ErrNum::PermissionDenied, kFuente, QStringLiteral("Permiso denegado: '%1'").arg(ruta));
    case ENOSPC:
        throw Failure(ErrNum::DiskFull, kFuente, QStringLiteral("Disco lleno: '%1'").arg(ruta));
    default:
        throw Failure(ErrNum::FileIo, kFuente,
                      QStringLiteral("Error de E/S en '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error))));
    }
}

FicheroEnvioTemporal::FicheroEnvioTemporal(const QString& destino)
{
    const QFileInfo info(destino);
    for (;;) {
        const QString nombre = QStringLiteral(".%1.%2.tmp")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString ruta = info.dir().filePath(nombre);
        // O_EXCL refuses a name that exists, so no other file is opened or cut short by chance.
        const int fd = ::open(nativa(ruta).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_ruta = ruta;
            m_archivo.setFileName(ruta);
            // Once open succeeds QFile owns the descriptor. On failure it is closed and the file
            // removed here, since no destructor runs for a constructor that throws.
            if (!m_archivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                ::unlink(nativa(ruta).constData());
                fallar(EIO, ruta);
            }
            return;
        }
        // Only a taken name goes round again, with a new random number.
        if (errno != EEXIST)
            fallar(errno, ruta);
    }
}

FicheroEnvioTemporal::~FicheroEnvioTemporal()
{
    m_archivo.close();
    if (!m_nombrado && !m_ruta.isEmpty())
        ::unlink(nativa(m_ruta).constData());
}

void FicheroEnvioTemporal::asentar()
{
    if (!m_archivo.isOpen())
        return;
    // First Qt's buffer goes to the system, then the system's to the disk; fsync alone would miss
    // bytes still in the buffer.
    if (!m_archivo.flush())
        fallar(m_archivo.error() == QFileDevice::ResourceError ? ENOSPC : EIO, m_ruta);
    if (::fsync(m_archivo.handle()) != 0)
        fallar(errno, m_ruta);
    m_archivo.close();
}

void FicheroEnvioTemporal::sincronizarCarpeta(const QString& destino)
{
    // The new name is an entry of the folder, which needs its own fsync to outlast a power cut.
    // Failures are ignored: the file is already named.
    const int fd = ::open(nativa(QFileInfo(destino).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool FicheroEnvioTemporal::nombrarSinSustituir(const QString& destino)
{
    // A hard link fails when the name is taken, where a rename would replace.
    if (enlazar()(nativa(m_ruta).constData(), nativa(destino).constData()) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return false;
        if (!sinEnlaces(error))
            fallar(error, destino);
        // Without hard links the name is checked first: only another
        // workstation taking it in between could be replaced.
        struct stat st;
        // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
        if (::lstat(nativa(destino).constData(), &st) == 0)
            return false;
        if (::rename(nativa(m_ruta).constData(), nativa(destino).constData()) != 0)
            fallar(errno, destino);
        m_nombrado = true;
        m_ruta = destino;
        sincronizarCarpeta(destino);
        return true;
    }
    ::unlink(nativa(m_ruta).constData());
    // Both names led to the same file, so dropping the temporary one leaves the contents under
    // destino.
    m_nombrado = true;
    m_ruta = destino;
    sincronizarCarpeta(destino);
    return true;
}

void FicheroEnvioTemporal::nombrarSustituyendo(const QString& destino)
{
    if (::rename(nativa(m_ruta).constData(), nativa(destino).constData()) != 0)
        fallar(errno, destino);
    m_nombrado = true;
    m_ruta = destino;
    sincronizarCarpeta(destino);
}
