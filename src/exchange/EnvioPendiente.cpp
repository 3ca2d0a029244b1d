#include "EnvioPendiente.h"

#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativa(const QString& ruta) { return QFile::encodeName(ruta); }

QString prefijo(const QString& rutaBD) { return QLatin1Char('.') + QFileInfo(rutaBD).fileName() + QLatin1Char('.'); }

/// Whether `ruta` still names the file open as `fd`.
bool mismoFichero(int fd, const QString& ruta)
{
    struct stat abierto;
    struct stat nombrado;
    return ::fstat(fd, &abierto) == 0 && ::lstat(nativa(ruta).constData(), &nombrado) == 0
           && S_ISREG(nombrado.st_mode) && abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

bool escribirTodo(int fd, const QByteArray& bytes)
{
    qsizetype hecho = 0;
    while (hecho < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + hecho, size_t(bytes.size() - hecho));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        hecho += n;
    }
    return true;
}

} // namespace

EnvioPendiente::EnvioPendiente(const QString& rutaBD)
{
    const QDir carpeta = QFileInfo(rutaBD).absoluteDir();
    for (;;) {
        const QString ruta = carpeta.filePath(
            prefijo(rutaBD)
            + QStringLiteral("%1.envio").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
        const int fd = ::open(nativa(ruta).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                FicheroEnvioTemporal::fallar(errno, ruta);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
            ::close(fd);
            continue;
        }
        if (!mismoFichero(fd, ruta)) {
            ::close(fd);
            continue;
        }
        m_ruta = ruta;
        m_fd = fd;
        // The record's name must last a crash before its first line does.
        const int dir = ::open(nativa(carpeta.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return;
    }
}

EnvioPendiente::EnvioPendiente(QString ruta, int fd) : m_ruta(std::move(ruta)), m_fd(fd)
{
    QFile f(m_ruta);
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        const QJsonDocument d = QJsonDocument::fromJson(linea);
        if (!d.isObject())
            continue; // cut by a crash
        const QJsonObject o = d.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            m_datos.insert(it.key(), it.value());
    }
}

EnvioPendiente::~EnvioPendiente()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<std::unique_ptr<EnvioPendiente>> EnvioPendiente::abandonados(const QString& rutaBD)
{
    std::vector<std::unique_ptr<EnvioPendiente>> lista;
    if (rutaBD.isEmpty())
        return lista;
    const QDir carpeta = QFileInfo(rutaBD).absoluteDir();
    const QRegularExpression forma(QStringLiteral("^%1[0-9a-f]{16}\\.envio$")
                                       .arg(QRegularExpression::escape(prefijo(rutaBD))));
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!forma.match(nombre).hasMatch())
            continue;
        const QString ruta = carpeta.filePath(nombre);
        const int fd = ::open(nativa(ruta).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_APPEND);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !mismoFichero(fd, ruta)) {
            ::close(fd);
            continue;
        }
        lista.push_back(std::unique_ptr<EnvioPendiente>(new EnvioPendiente(ruta, fd)));
    }
    return lista;
}

void EnvioPendiente::anotar(const QJsonObject& cambios)
{
    const QByteArray linea = QJsonDocument(cambios).toJson(QJsonDocument::Compact) + '\n';
    errno = 0;
    if (!escribirTodo(m_fd, linea) || ::fsync(m_fd) != 0) {
        const int error = errno;
        FicheroEnvioTemporal::fallar(error ? error : EIO, m_ruta);
    }
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        m_datos.insert(it.key(), it.value());
}

void EnvioPendiente::terminar()
{
    ::unlink(nativa(m_ruta).constData());
}
