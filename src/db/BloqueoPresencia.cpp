#include "BloqueoPresencia.h"

#include "Failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kFuente = QStringLiteral("BloqueoPresencia");

// Whole-file lock of the given type; 0, or the errno of the refusal.
int bloquear(int fd, short tipo)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = tipo;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return 0;
    return errno;
}

} // namespace

BloqueoPresencia::~BloqueoPresencia()
{
    liberar();
}

QString BloqueoPresencia::rutaBloqueo(const QString& rutaBD)
{
    return QFileInfo(rutaBD).absoluteFilePath() + QStringLiteral(".lck");
}

QString BloqueoPresencia::textoAbiertaPorOtro()
{
    return QStringLiteral("La BBDD se encuentra abierta por otro usuario");
}

void BloqueoPresencia::compartir(const QString& rutaBD)
{
    tomar(rutaBD, false);
}

void BloqueoPresencia::exclusivo(const QString& rutaBD)
{
    tomar(rutaBD, true);
}

void BloqueoPresencia::liberar()
{
    if (m_fd < 0)
        return;
    // Closing the descriptor drops its lock.
    ::close(m_fd);
    m_fd = -1;
    m_exclusivo = false;
}

void BloqueoPresencia::tomar(const QString& rutaBD, bool exclusivo)
{
    liberar();
    const QString ruta = rutaBloqueo(rutaBD);
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        const long numero = error == EACCES || error == EPERM ? ErrNum::PermissionDenied
                            : error == ENOENT                 ? ErrNum::PathNotFound
                                                              : ErrNum::FileIo;
        throw Failure(numero, kFuente,
                      QStringLiteral("No se pudo abrir '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error))));
    }
    const int error = bloquear(fd, exclusivo ? F_WRLCK : F_RDLCK);
    if (error != 0) {
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            throw Failure(ErrNum::OpenedByOtherUser, kFuente, textoAbiertaPorOtro());
        throw Failure(ErrNum::FileIo, kFuente,
                      QStringLiteral("No se pudo bloquear '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_fd = fd;
    m_exclusivo = exclusivo;
}
