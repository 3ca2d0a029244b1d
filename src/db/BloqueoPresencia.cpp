#include "BloqueoPresencia.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFuente = QStringLiteral("BloqueoPresencia");

// Sets a lock of the given type (or none, F_UNLCK) on `largo` bytes from
// `inicio` (0: to the end); 0, or the errno of the refusal.
int cerrojoDeBytes(int fd, short tipo, off_t inicio = 0, off_t largo = 0)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = tipo;
    fl.l_whence = SEEK_SET;
    fl.l_start = inicio;
    fl.l_len = largo;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return 0;
    return errno;
}

// The database file itself carries one more lock, on a byte far beyond the
// ones the engine locks, so that every name of the file (a hard link too)
// meets the same lock.
constexpr off_t kByteDelFichero = off_t(1) << 62;

// Closing any descriptor of the database would drop the engine's own
// (process-wide) locks on it, so descriptors opened for that lock are never
// closed: a released one is unlocked and kept for the next holder.
struct Inodo {
    dev_t dispositivo;
    ino_t numero;
    friend bool operator==(const Inodo& a, const Inodo& b)
    {
        return a.dispositivo == b.dispositivo && a.numero == b.numero;
    }
};
size_t qHash(const Inodo& i, size_t semilla = 0)
{
    return ::qHash(quint64(i.numero), semilla) ^ ::qHash(quint64(i.dispositivo), semilla);
}

std::mutex gMutexLibres;
QHash<Inodo, QList<int>>& libres()
{
    // Never destroyed: a holder that lives as long as the program (the
    // connection's) gives its descriptor back at exit, after the statics
    // made later than it are gone.
    static auto* l = new QHash<Inodo, QList<int>>;
    return *l;
}

// A descriptor of the database file for its lock; -1 when the file does not
// exist (yet) or cannot be opened.
int descriptorDelFichero(const QByteArray& ruta, Inodo& inodo)
{
    struct stat st {};
    if (::stat(ruta.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    {
        const std::lock_guard<std::mutex> g(gMutexLibres);
        QList<int>& l = libres()[Inodo{st.st_dev, st.st_ino}];
        if (!l.isEmpty()) {
            inodo = Inodo{st.st_dev, st.st_ino};
            return l.takeLast();
        }
    }
    const int fd = ::open(ruta.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat abierto {};
    if (::fstat(fd, &abierto) != 0 || !S_ISREG(abierto.st_mode)) {
        // Not the database: nobody else holds locks on it.
        ::close(fd);
        return -1;
    }
    inodo = Inodo{abierto.st_dev, abierto.st_ino};
    return fd;
}

bool borrado(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

void devolverDescriptor(int fd, const Inodo& inodo)
{
    cerrojoDeBytes(fd, F_UNLCK, kByteDelFichero, 1);
    const std::lock_guard<std::mutex> g(gMutexLibres);
    // A file that no name reaches any more (replaced by its compacted copy)
    // is nobody's database: its descriptors may go, and its space with them.
    for (auto it = libres().begin(); it != libres().end();) {
        QList<int>& l = it.value();
        if (!l.isEmpty() && borrado(l.first())) {
            for (const int viejo : l)
                ::close(viejo);
            it = libres().erase(it);
        } else {
            ++it;
        }
    }
    if (borrado(fd))
        ::close(fd);
    else
        libres()[inodo].append(fd);
}

} // namespace

namespace {
BloqueoPresencia::DarGrupo& darGrupo()
{
    static BloqueoPresencia::DarGrupo d;
    return d;
}
} // namespace

void BloqueoPresencia::fijarDarGrupo(DarGrupo d)
{
    darGrupo() = std::move(d);
}

BloqueoPresencia::Permisos BloqueoPresencia::comoLaBaseDeDatos(int fd, const QString& rutaBD)
{
    struct stat bd {};
    struct stat propio {};
    if (::stat(QFile::encodeName(rutaBD).constData(), &bd) != 0 || !S_ISREG(bd.st_mode) || ::fstat(fd, &propio) != 0
        || propio.st_uid != ::geteuid())
        return Permisos::Conservados;
    mode_t modo = bd.st_mode & 0777;
    Permisos hecho = Permisos::Conservados;
    if (propio.st_gid != bd.st_gid) {
        const int dado = darGrupo() ? darGrupo()(fd, bd.st_gid) : ::fchown(fd, uid_t(-1), bd.st_gid);
        struct stat nuevo {};
        if (dado != 0 && (::fstat(fd, &nuevo) != 0 || nuevo.st_gid != bd.st_gid)) {
            // Its own group is everyone else to the database: it gets what
            // everyone gets. The database's group loses what it had beyond.
            const mode_t otros = modo & 0007;
            if (((modo >> 3) & 0007 & ~otros) != 0)
                hecho = Permisos::SinGrupo;
            modo = (modo & ~mode_t(0070)) | mode_t(otros << 3);
        }
    }
    if ((propio.st_mode & 07777) != modo && ::fchmod(fd, modo) != 0)
        return Permisos::Fallidos;
    return hecho;
}

BloqueoPresencia::~BloqueoPresencia()
{
    liberar();
}

QString BloqueoPresencia::rutaBloqueo(const QString& rutaBD)
{
    // Named from the file's real path, so that a link names the same lock.
    const QFileInfo info(rutaBD);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        // Not there yet: its folder may still be reached through a link.
        const QString carpeta = info.absoluteDir().canonicalPath();
        real = carpeta.isEmpty() ? info.absoluteFilePath() : QDir(carpeta).filePath(info.fileName());
    }
    return real + QStringLiteral(".lck");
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
    if (m_fdFichero >= 0) {
        devolverDescriptor(m_fdFichero, Inodo{dev_t(m_dispositivo), ino_t(m_inodo)});
        m_fdFichero = -1;
    }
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
    // Whoever may open the database must be able to take its lock: the lock
    // file its owner made takes the database file's mode and group. Without
    // a database it stays private.
    if (fd >= 0)
        static_cast<void>(comoLaBaseDeDatos(fd, rutaBD));
    if (fd < 0) {
        const int error = errno;
        const long numero = error == EACCES || error == EPERM ? ErrNum::PermissionDenied
                            : error == ENOENT                 ? ErrNum::PathNotFound
                                                              : ErrNum::FileIo;
        throw Failure(numero, kFuente,
                      QStringLiteral("No se pudo abrir '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error))));
    }
    const int error = cerrojoDeBytes(fd, exclusivo ? F_WRLCK : F_RDLCK);
    if (error != 0) {
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            throw Failure(ErrNum::OpenedByOtherUser, kFuente, textoAbiertaPorOtro());
        throw Failure(ErrNum::FileIo, kFuente,
                      QStringLiteral("No se pudo bloquear '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_fd = fd;
    m_exclusivo = exclusivo;

    Inodo inodo{};
    const int fdFichero = descriptorDelFichero(QFile::encodeName(QFileInfo(rutaBD).absoluteFilePath()), inodo);
    if (fdFichero < 0)
        return;
    m_fdFichero = fdFichero;
    m_dispositivo = quint64(inodo.dispositivo);
    m_inodo = quint64(inodo.numero);
    const int errorFichero = cerrojoDeBytes(fdFichero, exclusivo ? F_WRLCK : F_RDLCK, kByteDelFichero, 1);
    if (errorFichero != 0) {
        liberar();
        if (errorFichero == EAGAIN || errorFichero == EACCES)
            throw Failure(ErrNum::OpenedByOtherUser, kFuente, textoAbiertaPorOtro());
        throw Failure(ErrNum::FileIo, kFuente,
                      QStringLiteral("No se pudo bloquear '%1': %2")
                          .arg(rutaBD, QString::fromLocal8Bit(std::strerror(errorFichero))));
    }
}
