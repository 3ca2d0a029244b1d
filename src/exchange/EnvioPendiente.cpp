/*
 * Writes, reads and takes over the journals of unfinished sends, hidden files in the database's
 * folder. A new record gets a random name, a lock and a first line on the process writing it;
 * anotar then appends each change, on disk before in memory. abandonados finds records by the same
 * name pattern and wraps those it can claim in objects that own the open descriptor. Destroying
 * such an object gives up the claim but leaves the file; terminar removes it.
 */
#include "EnvioPendiente.h"

#include "ArchivosEnvio.h"
#include "FicheroEnvioTemporal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ArchivosEnvio::Cerrojo;
using ArchivosEnvio::mismoFichero;
using ArchivosEnvio::nativa;

QString prefijo(const QString& rutaBD) { return QLatin1Char('.') + QFileInfo(rutaBD).fileName() + QLatin1Char('.'); }

// The database name is escaped, since its dots would otherwise match any character. For caja.db it
// accepts .caja.db.00000000000000ff.envio, the padded form the constructor makes.
QRegularExpression forma(const QString& rutaBD)
{
    return QRegularExpression(
        QStringLiteral("^%1[0-9a-f]{16}\\.envio$").arg(QRegularExpression::escape(prefijo(rutaBD))));
}

// One write may take only part of the bytes: with 60 of 100 taken, the next turn sends the last
// 40. A return of 0 counts as failure, so the loop cannot spin.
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

QString leerTexto(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

/// When the process `pid` of this boot started (in clock ticks); "" when
/// there is no such process.
QString inicioProceso(qint64 pid)
{
    const QString stat = leerTexto(QStringLiteral("/proc/%1/stat").arg(pid));
    // Searched from the end because the command name may itself hold ")". The text two characters
    // on starts at field 3, so index 19 is field 22.
    const qsizetype fin = stat.lastIndexOf(QLatin1Char(')'));
    if (fin < 0)
        return QString();
    // Field 22; the command name before it may hold blanks.
    return stat.mid(fin + 2).split(QLatin1Char(' ')).value(19);
}

/// This process, as a record notes who wrote it.
QJsonObject procesoActual()
{
    // A pid is reused, so the start time goes with it; that is counted from boot, so the boot id
    // goes too; the machine name tells apart hosts sharing the folder.
    const qint64 pid = ::getpid();
    return {{QStringLiteral("maquina"), QSysInfo::machineHostName()},
            {QStringLiteral("arranque"), leerTexto(QStringLiteral("/proc/sys/kernel/random/boot_id"))},
            {QStringLiteral("pid"), pid},
            {QStringLiteral("inicio"), inicioProceso(pid)}};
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
        // Between open and lock, another run may have claimed this still empty file as abandoned,
        // or even removed it; a new name is then tried.
        if (ArchivosEnvio::bloquear(fd) == Cerrojo::Ocupado || !mismoFichero(fd, ruta)) {
            ::close(fd);
            continue;
        }
        ArchivosEnvio::comoLaBaseDeDatos(fd);
        m_ruta = ruta;
        m_fd = fd;
        // The record's name must last a crash before its first line does.
        ArchivosEnvio::sincronizarCarpeta(carpeta.absolutePath());
        anotar({{QLatin1String(kProceso), procesoActual()}, {QLatin1String(kBaseDatos), baseDatos(rutaBD)}});
        return;
    }
}

QString EnvioPendiente::baseDatos(const QString& rutaBD)
{
    const QFileInfo f(rutaBD);
    const QString canonica = f.canonicalFilePath();
    return canonica.isEmpty() ? f.absoluteFilePath() : canonica;
}

// Takes ownership of the descriptor abandonados has claimed. leer can use m_ruta because that
// member is declared, and so filled, before m_datos.
EnvioPendiente::EnvioPendiente(QString ruta, int fd) : m_ruta(std::move(ruta)), m_fd(fd), m_datos(leer(m_ruta)) {}

EnvioPendiente::~EnvioPendiente()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Merges key by key: {"enlace":true} followed by {"enlace":false} leaves false and touches no
// other key. A file that cannot be opened gives an empty object.
QJsonObject EnvioPendiente::leer(const QString& ruta)
{
    QJsonObject datos;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return datos;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        const QJsonDocument d = QJsonDocument::fromJson(linea);
        if (!d.isObject())
            continue; // empty, or cut by a crash or a failed write
        const QJsonObject o = d.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            datos.insert(it.key(), it.value());
    }
    return datos;
}

bool EnvioPendiente::sinDueno(const QJsonObject& datos, const QString& ruta)
{
    const QJsonObject quien = datos.value(QLatin1String(kProceso)).toObject();
    const QJsonObject yo = procesoActual();
    const auto quieto = [&ruta] {
        const QDateTime cambio = QFileInfo(ruta).lastModified();
        return cambio.isValid() && cambio.secsTo(QDateTime::currentDateTime()) > ArchivosEnvio::kSegundosSinCerrojo;
    };
    // A record whose first line is not written yet is being begun, unless
    // it has stood so for long; one written on another machine likewise.
    if (quien.isEmpty() || quien.value(QStringLiteral("maquina")) != yo.value(QStringLiteral("maquina")))
        return quieto();
    if (quien.value(QStringLiteral("arranque")) != yo.value(QStringLiteral("arranque")))
        return true;
    const qint64 pid = quien.value(QStringLiteral("pid")).toInteger();
    // Machine and boot are the same from here on, so pids can be compared; this process's own
    // record is not abandoned.
    if (pid == yo.value(QStringLiteral("pid")).toInteger())
        return false;
    const QString inicio = inicioProceso(pid);
    // A live pid with another start time is a later process given the same number: recorded 1000,
    // found 9000, the writer is gone.
    return inicio.isEmpty() || inicio != quien.value(QStringLiteral("inicio")).toString();
}

std::vector<std::unique_ptr<EnvioPendiente>> EnvioPendiente::abandonados(const QString& rutaBD)
{
    std::vector<std::unique_ptr<EnvioPendiente>> lista;
    if (rutaBD.isEmpty())
        return lista;
    const QDir carpeta = QFileInfo(rutaBD).absoluteDir();
    const QRegularExpression nombreRegistro = forma(rutaBD);
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!nombreRegistro.match(nombre).hasMatch())
            continue;
        const QString ruta = carpeta.filePath(nombre);
        // Opened for writing because the new holder goes on appending through it; O_NOFOLLOW makes
        // a symbolic link fail and be skipped.
        const int fd = ::open(nativa(ruta).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_APPEND);
        if (fd < 0)
            continue;
        const Cerrojo cerrojo = ArchivosEnvio::bloquear(fd);
        // The path is checked after locking, as the owner may have finished and removed the record
        // since the listing. Where locks do not exist, sinDueno decides instead.
        if (cerrojo == Cerrojo::Ocupado || !mismoFichero(fd, ruta)
            || (cerrojo == Cerrojo::SinCerrojos && !sinDueno(leer(ruta), ruta))) {
            ::close(fd);
            continue;
        }
        lista.push_back(std::unique_ptr<EnvioPendiente>(new EnvioPendiente(ruta, fd)));
    }
    return lista;
}

// Reads without locking, as nothing here is changed; a line only partly written does not parse and
// adds nothing.
FicheroEnvioTemporal::Reservados EnvioPendiente::temporalesReservados(const QString& rutaBD)
{
    FicheroEnvioTemporal::Reservados reservados;
    if (rutaBD.isEmpty())
        return reservados;
    const QDir carpeta = QFileInfo(rutaBD).absoluteDir();
    const QRegularExpression nombreRegistro = forma(rutaBD);
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!nombreRegistro.match(nombre).hasMatch())
            continue;
        const QJsonObject datos = leer(carpeta.filePath(nombre));
        for (const char* clave : {kTemporalId, kCopiaId}) {
            const auto id = FicheroEnvioTemporal::Identidad::leer(datos.value(QLatin1String(clave)).toString());
            if (id.valida())
                reservados.identidades << id;
        }
        for (const char* clave : {kTemporal, kTemporalCopia}) {
            const QString ruta = datos.value(QLatin1String(clave)).toString();
            if (!ruta.isEmpty())
                reservados.rutas << ruta;
        }
    }
    return reservados;
}

void EnvioPendiente::anotar(const QJsonObject& cambios)
{
    // A line begun after a cut one starts on its own.
    const QByteArray linea = '\n' + QJsonDocument(cambios).toJson(QJsonDocument::Compact) + '\n';
    // A write that returns 0 need not set errno; clearing it keeps an old error from being
    // reported, and EIO stands in.
    errno = 0;
    if (!escribirTodo(m_fd, linea) || ::fsync(m_fd) != 0) {
        const int error = errno;
        FicheroEnvioTemporal::fallar(error ? error : EIO, m_ruta);
    }
    // Merged only once the line is on the disk, so a failed write leaves datos() as it was.
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        m_datos.insert(it.key(), it.value());
}

void EnvioPendiente::anotarEtapa(const char* etapa)
{
    if (std::strcmp(etapa, FicheroEnvioTemporal::kEtapaEnlace) == 0)
        anotar({{QLatin1String(kEnlace), true}});
    else if (std::strcmp(etapa, FicheroEnvioTemporal::kEtapaSinEnlace) == 0)
        anotar({{QLatin1String(kEnlace), false}});
}

// The descriptor stays open, so the claim lasts until the object is destroyed; a run that opened
// the file just before finds its path gone and leaves it.
void EnvioPendiente::terminar()
{
    ::unlink(nativa(m_ruta).constData());
}
