#include "FicheroEnvioTemporal.h"

#include "ArchivosEnvio.h"
#include "EnviosEnCurso.h"

#include "Failure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {
const QString kFuente = QStringLiteral("CExportImport");

using ArchivosEnvio::nativa;
using ArchivosEnvio::mismoFichero;

// Beside a temporary file: its naming in two steps stopped before the link.
const QLatin1String kSinEnlace(".sinenlace");

QString marcaSinEnlace(const QString& temporal) { return temporal + kSinEnlace; }
/// When the file `st` describes last changed (its inode, not its bytes), in
/// nanoseconds: user space cannot set it, so a copy or a file put back has
/// another.
qint64 cambioNs(const struct stat& st) { return qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec; }
/// Where that mark is set aside right before the link: the very mark, to be
/// put back should the link fail.
const QLatin1String kApartada(".sinenlace.apartada");
QString marcaApartada(const QString& temporal) { return temporal + kApartada; }
/// Beside it once the naming put that mark back itself: the change the
/// move gave it, which no copy put back from a backup can show.
const QLatin1String kRepuesta(".sinenlace.repuesta");
QString marcaRepuesta(const QString& temporal) { return temporal + kRepuesta; }
/// Beside a temporary file while it replaces the file that has its name:
/// that file's identity, noted before the exchange, so that only the very
/// file that came out of the name is ever given it back.
const QLatin1String kSalido(".salido");
QString marcaSalido(const QString& temporal) { return temporal + kSalido; }

FicheroEnvioTemporal::Enlazar& enlazar()
{
    static FicheroEnvioTemporal::Enlazar e = &::link;
    return e;
}

int renombrarSinSustituir(const char* origen, const char* destino)
{
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

FicheroEnvioTemporal::Renombrar& renombrar()
{
    static FicheroEnvioTemporal::Renombrar r = &renombrarSinSustituir;
    return r;
}

int intercambiarFicheros(const char* uno, const char* otro)
{
    return ::renameat2(AT_FDCWD, uno, AT_FDCWD, otro, RENAME_EXCHANGE);
}

FicheroEnvioTemporal::Renombrar& intercambiar()
{
    static FicheroEnvioTemporal::Renombrar i = &intercambiarFicheros;
    return i;
}


// The mark of a send's whole contents; an earlier build marked only the
// first and last 256 KiB, which rows it left still hold.
const QString kHuellaEntera = QStringLiteral("entero");

/// Hands the bytes of the file open as `fd` from `desde` to `hasta` to
/// `anadir`; false when they cannot be read.
template <typename Anadir>
bool resumir(int fd, qint64 desde, qint64 hasta, Anadir&& anadir)
{
    constexpr qint64 kTrozo = qint64(1) << 20;
    QByteArray trozo(kTrozo, Qt::Uninitialized);
    for (qint64 p = desde; p < hasta;) {
        const ssize_t n = ::pread(fd, trozo.data(), size_t(qMin(kTrozo, hasta - p)), off_t(p));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        anadir(QByteArrayView(trozo.constData(), n));
        p += n;
    }
    return true;
}

/// The contents' mark of the file open as `fd` (FicheroEnvioTemporal::huella),
/// or, for `antigua`, the one an earlier build made.
QString huellaDe(int fd, bool antigua = false)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    const qint64 tamano = st.st_size;
    if (!antigua) {
        // The whole file is read: a hash that keeps up with the disk's cache.
        FicheroEnvioTemporal::HuellaEnCurso h;
        if (!resumir(fd, 0, tamano, [&h](QByteArrayView b) { h.anadir(b); }))
            return QString();
        return h.texto();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qint64 kTramo = qint64(256) << 10;
    for (const qint64 desde : {qint64(0), qMax(kTramo, tamano - kTramo)})
        if (!resumir(fd, desde, qMin(tamano, desde + kTramo), [&hash](QByteArrayView b) { hash.addData(b); }))
            return QString();
    return QStringLiteral("%1:%2").arg(tamano).arg(QString::fromLatin1(hash.result().toHex()));
}

/// A file system that has no hard links (exFAT, FAT, many network shares).
bool sinEnlaces(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}
} // namespace

void FicheroEnvioTemporal::fijarRenombrar(Renombrar r)
{
    renombrar() = r ? r : &renombrarSinSustituir;
}

void FicheroEnvioTemporal::fijarIntercambiar(Renombrar i)
{
    intercambiar() = i ? i : &intercambiarFicheros;
}

void FicheroEnvioTemporal::fijarIdentidadLeida(TraducirIdentidad t)
{
    // Every identity is read by the journal's reader: the stand-in is its.
    if (t)
        EnviosEnCurso::fijarIdentidadLeida([t](const QString& leida) { return t(Identidad::leer(leida)).texto(); });
    else
        EnviosEnCurso::fijarIdentidadLeida({});
}

void FicheroEnvioTemporal::fijarEnlazar(Enlazar e)
{
    enlazar() = e ? e : &::link;
}

FicheroEnvioTemporal::Fallo::Fallo(int e, long numero, const QString& descripcion)
    : Failure(numero, kFuente, descripcion), error(e)
{
}

namespace {
/// The program's failure number and description of the error `error` of a
/// file operation on `ruta`.
std::pair<long, QString> falloDe(int error, const QString& ruta)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return {ErrNum::PathNotFound, QStringLiteral("No se ha encontrado la ruta de acceso '%1'").arg(ruta)};
    case EACCES:
    case EPERM:
    case EROFS:
        return {ErrNum::PermissionDenied, QStringLiteral("Permiso denegado: '%1'").arg(ruta)};
    case ENOSPC:
        return {ErrNum::DiskFull, QStringLiteral("Disco lleno: '%1'").arg(ruta)};
    default:
        return {ErrNum::FileIo,
                QStringLiteral("Error de E/S en '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error)))};
    }
}
} // namespace

FicheroEnvioTemporal::NombreIncierto::NombreIncierto(int e, const QString& ruta)
    : Fallo(e, falloDe(e, ruta).first, falloDe(e, ruta).second)
{
}

FicheroEnvioTemporal::MarcaSinHacer::MarcaSinHacer(int e, const QString& ruta)
    : Fallo(e, falloDe(e, ruta).first, falloDe(e, ruta).second)
{
}

FicheroEnvioTemporal::NombreSinConfirmar::NombreSinConfirmar(int e, const QString& r)
    : Fallo(e, falloDe(e, r).first, falloDe(e, r).second), ruta(r)
{
}

bool FicheroEnvioTemporal::pasajero(int error)
{
    switch (error) {
    case EIO:
    case EAGAIN:
    case EINTR:
    case EBUSY:
    case ETIMEDOUT:
    case ESTALE:
    case ENOLCK:
    case ENOMEM:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECOMM:
    case EREMOTEIO:
        return true;
    default:
        return false;
    }
}

void FicheroEnvioTemporal::fallar(int error, const QString& ruta)
{
    const auto [numero, descripcion] = falloDe(error, ruta);
    throw Fallo(error, numero, descripcion);
}

FicheroEnvioTemporal::Identidad FicheroEnvioTemporal::Identidad::de(const QString& ruta)
{
    return leer(EnviosEnCurso::identidadFichero(ruta));
}

FicheroEnvioTemporal::Identidad FicheroEnvioTemporal::Identidad::deCarpeta(const QString& carpeta)
{
    return leer(EnviosEnCurso::identidadCarpeta(carpeta));
}

FicheroEnvioTemporal::Identidad FicheroEnvioTemporal::Identidad::deAbierto(int fd)
{
    return leer(EnviosEnCurso::identidadAbierto(fd));
}

QString FicheroEnvioTemporal::Identidad::texto() const
{
    const QString t = QStringLiteral("%1:%2:%3").arg(dispositivo).arg(nodo).arg(nacimiento);
    return cambio ? t + QLatin1Char(':') + QString::number(cambio) : t;
}

FicheroEnvioTemporal::Identidad FicheroEnvioTemporal::Identidad::leer(const QString& texto)
{
    const QStringList partes = texto.split(QLatin1Char(':'));
    if (partes.size() < 2 || partes.size() > 4)
        return {};
    return {partes[0].toULongLong(), partes[1].toULongLong(), partes.value(2).toLongLong(),
            partes.value(3).toLongLong()};
}

QString FicheroEnvioTemporal::firma(const QString& ruta)
{
    struct stat st;
    // A folder is never a file to replace: what it holds would be hidden.
    if (::lstat(nativa(ruta).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

FicheroEnvioTemporal::FicheroEnvioTemporal(const QString& destino, const QString& idBaseDatos)
{
    const QFileInfo info(destino);
    for (;;) {
        const QString nombre = QStringLiteral(".%1.%2.%3.tmp")
                                   .arg(info.fileName(), idBaseDatos)
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString ruta = info.dir().filePath(nombre);
        // Readable too: a look after a naming that answered an error
        // compares its bytes.
        const int fd = ::open(nativa(ruta).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                fallar(errno, ruta);
            continue;
        }
        // A clean-up may take the new file before it is locked: it is then
        // gone, and another name is tried.
        if (ArchivosEnvio::tomarCerrojo(fd) == ArchivosEnvio::Cerrojo::Ocupado || !mismoFichero(fd, ruta)) {
            ::close(fd);
            continue;
        }
        ArchivosEnvio::comoLaBaseDeDatos(fd);
        m_cerrojo = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        m_identidad = Identidad::deAbierto(fd);
        if (m_cerrojo < 0 || !m_identidad.valida()) {
            const int error = errno;
            ::close(fd);
            ::unlink(nativa(ruta).constData());
            fallar(error, ruta);
        }
        m_ruta = ruta;
        m_archivo.setFileName(ruta);
        if (!m_archivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(nativa(ruta).constData());
            fallar(EIO, ruta);
        }
        return;
    }
}

FicheroEnvioTemporal::FicheroEnvioTemporal(Adoptado, const QString& ruta, int cerrojo, const Identidad& identidad)
    : m_ruta(ruta), m_adoptado(true), m_cerrojo(cerrojo), m_identidad(identidad)
{
    m_archivo.setFileName(ruta);
}

bool FicheroEnvioTemporal::Identidad::igual(const Identidad& o, Igual como) const
{
    const bool nacimientos = nacimiento != 0 && o.nacimiento != 0;
    const auto nacidoDespues = [](const Identidad& a, const Identidad& b) {
        return a.nacimiento != 0 && b.cambio != 0 && a.nacimiento > b.cambio;
    };
    const bool nacidos =
        nacimientos ? nacimiento == o.nacimiento : !nacidoDespues(*this, o) && !nacidoDespues(o, *this);
    switch (como) {
    case Igual::Aqui:
        return dispositivo == o.dispositivo && nodo == o.nodo && nacidos;
    case Igual::Montada:
        return valida() && nodo == o.nodo && nacidos && (nacimientos || dispositivo == o.dispositivo);
    case Igual::Compartida:
        return valida() && nodo == o.nodo && nacidos;
    case Igual::Nacida:
    case Igual::Escrito:
        if (!valida() || !o.valida())
            return false;
        return nodo == o.nodo ? nacidos : nacimientos && nacimiento == o.nacimiento;
    case Igual::Exacta:
        return valida() && dispositivo == o.dispositivo && nodo == o.nodo && nacimiento == o.nacimiento;
    }
    return false;
}

namespace {
using Contenido = FicheroEnvioTemporal::Contenido;
using Mirada = FicheroEnvioTemporal::Mirada;

/// Whether the file open as `fd` holds the contents `huella`: Propio when
/// it does, Otro (changed) when not, SinMirar when it cannot be read.
Mirada mirarBytes(int fd, const QString& huella)
{
    const QString leida = huellaDe(fd, !huella.startsWith(kHuellaEntera + QLatin1Char(':')));
    if (leida.isEmpty())
        return {Contenido::SinMirar, EIO};
    return leida == huella ? Mirada{Contenido::Propio} : Mirada{Contenido::Otro, 0, true};
}

/// What the file open as `fd` is to the send that wrote `identidad` with
/// `huella` (FicheroEnvioTemporal::examinar).
Mirada miradaDe(int fd, const FicheroEnvioTemporal::Identidad& identidad, const QString& huella)
{
    using Identidad = FicheroEnvioTemporal::Identidad;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {Contenido::SinMirar, errno};
    if (!S_ISREG(st.st_mode))
        return {Contenido::Otro};
    const Identidad leida = Identidad::deAbierto(fd);
    if (!leida.valida())
        return {Contenido::SinMirar, errno ? errno : EIO};
    if (leida.igual(identidad, Identidad::Igual::Escrito)) {
        if (huella.isEmpty())
            return {Contenido::Propio};
        return mirarBytes(fd, huella);
    }
    // Another node and no birth on one side to tell the two apart: a share
    // that numbers its own nodes may show the very file so. Its bytes alone
    // cannot confirm it.
    if (identidad.valida() && !huella.isEmpty() && (leida.nacimiento == 0 || identidad.nacimiento == 0)) {
        const Mirada bytes = mirarBytes(fd, huella);
        switch (bytes.contenido) {
        case Contenido::Propio:
            return {Contenido::SinConfirmar};
        case Contenido::SinMirar:
            return bytes;
        case Contenido::Otro:
        case Contenido::Nada:
        case Contenido::SinConfirmar:
            break;
        }
    }
    return {Contenido::Otro};
}

/// Opens a file a send names, its link not followed: -1 with `mirada` set
/// when it cannot be.
int abrirNombrado(const QString& ruta, Mirada& mirada)
{
    const int fd = ruta.isEmpty() ? -1 : ArchivosEnvio::abrir(ruta, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    const int e = ruta.isEmpty() ? ENOENT : errno;
    if (e == ENOENT || e == ENOTDIR)
        mirada = {Contenido::Nada};
    else if (e == ELOOP)
        mirada = {Contenido::Otro}; // a link to a file is not the file
    else
        mirada = {Contenido::SinMirar, e};
    return -1;
}
} // namespace

FicheroEnvioTemporal::Mirada FicheroEnvioTemporal::examinarCarpeta(const QString& carpeta,
                                                                   const Identidad& registrada, qint64 escritoEn)
{
    if (!registrada.valida())
        return {Contenido::SinConfirmar};
    if (const int error = ArchivosEnvio::alcanzarCarpeta(carpeta))
        return {error == ENOENT || error == ENOTDIR ? Contenido::Nada : Contenido::SinMirar, error};
    // Reached, then gone or unreadable before its identity was read.
    const Identidad ahora = Identidad::deCarpeta(carpeta);
    if (!ahora.valida())
        return {Contenido::SinMirar, EIO};
    if (ahora.igual(registrada, Identidad::Igual::Nacida))
        return {Contenido::Propio};
    // Its node kept from a look that showed no birth: born before the send
    // wrote in it, it was there then, and nothing tells it from that one.
    if (registrada.nacimiento == 0 && ahora.nacimiento != 0 && escritoEn != 0
        && ahora.dispositivo == registrada.dispositivo && ahora.nacimiento <= escritoEn)
        return {Contenido::SinConfirmar};
    return {Contenido::Otro};
}

FicheroEnvioTemporal::Mirada FicheroEnvioTemporal::examinar(const QString& ruta, const Identidad& identidad,
                                                            const QString& huella)
{
    Mirada m;
    const int fd = abrirNombrado(ruta, m);
    if (fd < 0)
        return m;
    m = miradaDe(fd, identidad, huella);
    ::close(fd);
    return m;
}

FicheroEnvioTemporal::Adopcion FicheroEnvioTemporal::adoptar(const QString& ruta, const Identidad& identidad,
                                                             const QString& huella)
{
    Adopcion a;
    const int fd = abrirNombrado(ruta, a.mirada);
    if (fd < 0)
        return a;
    // Its export is gone: only a clean-up of leftovers, which never keeps a
    // file that a record names, may be holding it for a moment.
    if (ArchivosEnvio::esperarCerrojo(fd) == ArchivosEnvio::Cerrojo::Ocupado || !mismoFichero(fd, ruta)) {
        ::close(fd);
        a.mirada = {Contenido::SinMirar, kErrorOcupado};
        return a;
    }
    a.mirada = miradaDe(fd, identidad, huella);
    switch (a.mirada.contenido) {
    case Contenido::Propio: {
        // Named without its identity, an error after its naming could not
        // be told from a name holding another file.
        const Identidad propia = Identidad::deAbierto(fd);
        if (!propia.valida()) {
            a.mirada = {Contenido::SinMirar, EIO};
            break;
        }
        a.fichero.reset(new FicheroEnvioTemporal(Adoptado{}, ruta, fd, propia));
        return a;
    }
    case Contenido::Otro:
    case Contenido::Nada:
    case Contenido::SinConfirmar:
    case Contenido::SinMirar:
        break;
    }
    ::close(fd);
    return a;
}

FicheroEnvioTemporal::HuellaEnCurso::HuellaEnCurso()
    : m_hash(QCryptographicHash::Blake2b_256)
{
}

void FicheroEnvioTemporal::HuellaEnCurso::anadir(QByteArrayView bytes)
{
    m_hash.addData(bytes);
    m_tamano += bytes.size();
}

QString FicheroEnvioTemporal::HuellaEnCurso::texto() const
{
    return QStringLiteral("%1:%2:%3")
        .arg(kHuellaEntera)
        .arg(m_tamano)
        .arg(QString::fromLatin1(m_hash.resultView().toByteArray().toHex()));
}

QString FicheroEnvioTemporal::huella(const QString& ruta)
{
    const int fd = ::open(nativa(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const QString h = huellaDe(fd);
    ::close(fd);
    return h;
}

FicheroEnvioTemporal::~FicheroEnvioTemporal()
{
    m_archivo.close();
    // One taken over complete stays when it could not be named now.
    if (!m_nombrado && !m_adoptado && !m_conservado && !m_ruta.isEmpty())
        ::unlink(nativa(m_ruta).constData());
    if (m_cerrojo >= 0)
        ::close(m_cerrojo);
}

namespace {

/// Removes, of the files at `rutas`, those this process can lock (or, without
/// locks, nobody changed for long) that `reservados` (read once they are
/// locked) does not name.
void quitarSinReserva(const QStringList& rutas, const std::function<FicheroEnvioTemporal::Reservados()>& reservados)
{
    struct Resto {
        QString ruta;
        int fd;
    };
    std::vector<Resto> restos;
    for (const QString& ruta : rutas) {
        const int fd = ::open(nativa(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Only a file this lock could be taken on and that still has its
        // name is removed: an export writing it holds the lock. Without
        // locks, one nobody has changed for long.
        const ArchivosEnvio::Cerrojo cerrojo = ArchivosEnvio::tomarCerrojo(fd);
        if ((cerrojo == ArchivosEnvio::Cerrojo::Tomado
             || (cerrojo == ArchivosEnvio::Cerrojo::SinCerrojos && ArchivosEnvio::quieto(fd)))
            && mismoFichero(fd, ruta))
            restos.push_back({ruta, fd});
        else
            ::close(fd);
    }
    if (restos.empty())
        return;
    // Read once the files are locked: whoever wrote them had recorded them
    // by then, or never will.
    FicheroEnvioTemporal::Reservados propios;
    try {
        if (reservados)
            propios = reservados();
    } catch (...) {
        // What the sends in progress name cannot be read now: nothing goes.
        for (const Resto& r : restos)
            ::close(r.fd);
        return;
    }
    // A temporary name is unique (its database's id and a random part): a
    // row that names it in whatever folder holds it, for another
    // workstation may reach the folder by a path and a device of its own.
    QSet<QString> nombrados;
    for (const QString& ruta : propios.rutas)
        if (!ruta.isEmpty())
            nombrados.insert(QFileInfo(ruta).fileName());
    for (const Resto& r : restos) {
        if (!propios.identidades.contains(FicheroEnvioTemporal::Identidad::deAbierto(r.fd))
            && !nombrados.contains(QFileInfo(r.ruta).fileName()))
            ::unlink(nativa(r.ruta).constData());
        ::close(r.fd);
    }
}

/// Removes the marks beside those of the temporary files `temporales` that
/// are gone: a mark tells about its temporary file only.
void quitarMarcasSueltas(const QStringList& temporales)
{
    for (const QString& t : temporales) {
        struct stat st {};
        if (::lstat(nativa(t).constData(), &st) != 0 && errno == ENOENT) {
            ::unlink(nativa(marcaSinEnlace(t)).constData());
            ::unlink(nativa(marcaApartada(t)).constData());
            ::unlink(nativa(marcaRepuesta(t)).constData());
            ::unlink(nativa(marcaSalido(t)).constData());
        }
    }
}

} // namespace

void FicheroEnvioTemporal::limpiarRestos(const QString& carpeta, const QString& idBaseDatos,
                                         const std::function<Reservados()>& reservados)
{
    if (carpeta.trimmed().isEmpty() || idBaseDatos.isEmpty())
        return;
    // Only this database's: another's (a copy of the installation, another
    // installation sharing the folder) is its own clean-up's to remove.
    const QRegularExpression resto(
        QStringLiteral("^\\..+\\.%1\\.[0-9a-f]{16}\\.tmp$").arg(QRegularExpression::escape(idBaseDatos)));
    const QDir dir(carpeta);
    QStringList rutas;
    QStringList marcados;
    for (const QString& nombre : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (resto.match(nombre).hasMatch())
            rutas << dir.filePath(nombre);
        else if (nombre.endsWith(kSinEnlace) && resto.match(nombre.chopped(kSinEnlace.size())).hasMatch())
            marcados << dir.filePath(nombre.chopped(kSinEnlace.size()));
        else if (nombre.endsWith(kApartada) && resto.match(nombre.chopped(kApartada.size())).hasMatch())
            marcados << dir.filePath(nombre.chopped(kApartada.size()));
        else if (nombre.endsWith(kRepuesta) && resto.match(nombre.chopped(kRepuesta.size())).hasMatch())
            marcados << dir.filePath(nombre.chopped(kRepuesta.size()));
        else if (nombre.endsWith(kSalido) && resto.match(nombre.chopped(kSalido.size())).hasMatch())
            marcados << dir.filePath(nombre.chopped(kSalido.size()));
    }
    quitarSinReserva(rutas, reservados);
    quitarMarcasSueltas(marcados);
}

void FicheroEnvioTemporal::quitarRestos(const QStringList& rutas, const std::function<Reservados()>& reservados)
{
    // Temporary names only: never a send file or a history copy.
    static const QRegularExpression temporal(QStringLiteral("^\\..+\\.[0-9a-f]{16}\\.[0-9a-f]{16}\\.tmp$"));
    QStringList aQuitar;
    for (const QString& ruta : rutas)
        if (!ruta.isEmpty() && temporal.match(QFileInfo(ruta).fileName()).hasMatch() && !aQuitar.contains(ruta))
            aQuitar << ruta;
    quitarSinReserva(aQuitar, reservados);
    // A folder the clean-up above never looks at (the clerk's own) keeps
    // no mark once its file is gone either.
    quitarMarcasSueltas(aQuitar);
}

QString FicheroEnvioTemporal::idBaseDatosDe(const QString& temporal)
{
    static const QRegularExpression forma(QStringLiteral("^\\..+\\.([0-9a-f]{16})\\.[0-9a-f]{16}\\.tmp$"));
    return forma.match(QFileInfo(temporal).fileName()).captured(1);
}

QString FicheroEnvioTemporal::destinoDe(const QString& temporal)
{
    static const QRegularExpression forma(QStringLiteral("^\\.(.+)\\.[0-9a-f]{16}\\.[0-9a-f]{16}\\.tmp$"));
    return forma.match(QFileInfo(temporal).fileName()).captured(1);
}

void FicheroEnvioTemporal::asentar()
{
    if (!m_archivo.isOpen())
        return;
    if (!m_archivo.flush())
        fallar(m_archivo.error() == QFileDevice::ResourceError ? ENOSPC : EIO, m_ruta);
    if (::fsync(m_archivo.handle()) != 0)
        fallar(errno, m_ruta);
    // A file born after it (a copy put back at its place, even under its
    // freed node) is not this one.
    struct stat escrito {};
    if (::fstat(m_archivo.handle(), &escrito) == 0)
        m_identidad.cambio = cambioNs(escrito);
    m_archivo.close();
}

FicheroEnvioTemporal::Mirada FicheroEnvioTemporal::trasEscrito(const Identidad& escrita) const
{
    if (escrita.cambio == 0 || (escrita.nacimiento != 0 && m_identidad.nacimiento != 0))
        return {Contenido::Propio};
    struct stat st {};
    if (m_cerrojo < 0 || ::fstat(m_cerrojo, &st) != 0)
        return {Contenido::SinMirar, m_cerrojo < 0 ? EBADF : errno};
    // Any other change time, earlier too: a clock set back since.
    return {cambioNs(st) == escrita.cambio ? Contenido::Propio : Contenido::SinConfirmar};
}

void FicheroEnvioTemporal::nombrado(const QString& destino)
{
    m_nombrado = true;
    m_ruta = destino;
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(destino).absolutePath());
}

namespace {
/// Whether the look at `ruta` failed for a reason other than its absence.
Mirada faltaONoMirado(const QString& ruta)
{
    struct stat st;
    if (::lstat(nativa(ruta).constData(), &st) == 0)
        return {Contenido::SinMirar, EIO};
    if (errno == ENOENT || errno == ENOTDIR)
        return {Contenido::Nada};
    return {Contenido::SinMirar, errno};
}

/// What the name `destino` holds after a naming from `origen` of the file
/// `propia` answered with an error; `fdPropio` (or -1) holds that file open,
/// for its bytes. After an exchange (`intercambio`) `origen` holds what came
/// out of the name, which says nothing of where this file is.
Mirada mirarNombre(const QString& destino, const QString& origen, const FicheroEnvioTemporal::Identidad& propia,
                   int fdPropio, bool intercambio)
{
    using Identidad = FicheroEnvioTemporal::Identidad;
    const Identidad alli = Identidad::de(destino);
    if (!alli.valida())
        return faltaONoMirado(destino);
    if (!propia.valida())
        return {Contenido::Otro};
    const Identidad aqui = intercambio ? Identidad() : Identidad::de(origen);
    if (alli.igual(propia, Identidad::Igual::Escrito)) {
        // Files made within one tick of the clock are born alike (another
        // export racing for the same name): another node is this file only
        // once its temporary name holds no other, and is seen to.
        if (alli.nodo == propia.nodo || (aqui.valida() && aqui == alli))
            return {Contenido::Propio};
        if (intercambio)
            return {Contenido::SinConfirmar};
        if (aqui.valida())
            return {Contenido::Otro};
        const Mirada origenVisto = faltaONoMirado(origen);
        return origenVisto.contenido == Contenido::Nada ? Mirada{Contenido::Propio} : origenVisto;
    }
    // Another node, and no birth to tell the two apart: a share that numbers
    // its own nodes may show this very file so, once it left its temporary
    // name, or beside it under the second name a link gave it (there two
    // names of one file show two nodes). Its bytes do not confirm it; other
    // bytes rule it out.
    if (alli.nodo == propia.nodo || (alli.nacimiento != 0 && propia.nacimiento != 0))
        return {Contenido::Otro};
    if (!aqui.valida()) {
        const Mirada origenVisto = intercambio ? Mirada{Contenido::Nada} : faltaONoMirado(origen);
        if (origenVisto.contenido != Contenido::Nada)
            return origenVisto.contenido == Contenido::SinMirar ? origenVisto : Mirada{Contenido::Otro};
        if (fdPropio < 0)
            return {Contenido::SinConfirmar};
    }
    const QString suya = fdPropio >= 0 ? huellaDe(fdPropio) : FicheroEnvioTemporal::huella(origen);
    if (suya.isEmpty())
        return {Contenido::SinMirar, EIO};
    const int fd = ArchivosEnvio::abrir(destino, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Mirada{Contenido::Nada} : Mirada{Contenido::SinMirar, errno};
    const Mirada m = mirarBytes(fd, suya);
    ::close(fd);
    switch (m.contenido) {
    case Contenido::Propio:
        return {Contenido::SinConfirmar};
    case Contenido::Otro:
        return {Contenido::Otro};
    case Contenido::Nada:
    case Contenido::SinConfirmar:
    case Contenido::SinMirar:
        break;
    }
    return m;
}

/// Whether a naming or an exchange that answered `error` took effect all the
/// same: the name holds this very file. A name that cannot be looked at
/// proves nothing either way (NombreIncierto); one that holds the send's
/// bytes unconfirmed is doubt (NombreSinConfirmar).
bool hechoPeseAlError(const QString& destino, const QString& origen, const FicheroEnvioTemporal::Identidad& propia,
                      int fdPropio, int error, bool intercambio = false)
{
    const Mirada m = mirarNombre(destino, origen, propia, fdPropio, intercambio);
    switch (m.contenido) {
    case Contenido::Propio:
        return true;
    case Contenido::Otro:
    case Contenido::Nada:
        return false;
    case Contenido::SinConfirmar:
        throw FicheroEnvioTemporal::NombreSinConfirmar(error, destino);
    case Contenido::SinMirar:
        break;
    }
    throw FicheroEnvioTemporal::NombreIncierto(error, destino);
}
} // namespace

bool FicheroEnvioTemporal::nombrarSinSustituir(const QString& destino, const std::function<void(const char*)>& etapa)
{
    if (!darNombre(m_ruta, m_identidad, m_cerrojo, destino, etapa))
        return false;
    nombrado(destino);
    return true;
}

bool FicheroEnvioTemporal::nombrarSinSustituir(const QString& ruta, const QString& destino)
{
    const Identidad identidad = Identidad::de(ruta);
    if (!identidad.valida() || !darNombre(ruta, identidad, -1, destino, {}))
        return false;
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(destino).absolutePath());
    return true;
}

namespace {

/// When the file `st` describes last changed (its inode, not its bytes):
/// user space cannot set it, so a copy or a file put back has another.
QString cambioDe(const struct stat& st)
{
    return QStringLiteral("%1.%2").arg(qint64(st.st_ctim.tv_sec)).arg(qint64(st.st_ctim.tv_nsec), 9, 10, QLatin1Char('0'));
}

} // namespace

QString FicheroEnvioTemporal::marcarSinEnlace(const QString& temporal, const QString& token, const QString& intento,
                                              const Identidad& identidad)
{
    const QString marca = marcaSinEnlace(temporal);
    const int fd = ::open(nativa(marca).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw MarcaSinHacer(errno, marca);
    // Another user sharing the installation may finish the send.
    ArchivosEnvio::comoLaBaseDeDatos(fd);
    // What it speaks for: the send, its try and the file it was made beside.
    const QByteArray texto = (QStringList{token, intento, identidad.texto()}.join(QLatin1Char('\n'))).toUtf8();
    const ssize_t escrito = ::write(fd, texto.constData(), size_t(texto.size()));
    int error = escrito < 0 ? errno : (escrito != texto.size() ? ENOSPC : 0);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // Read once it is written: nothing of this try changes it afterwards
    // while it stands under its name.
    const Identidad propia = error ? Identidad() : Identidad::deAbierto(fd);
    struct stat st {};
    if (!error && (!propia.valida() || ::fstat(fd, &st) != 0))
        error = EIO;
    ::close(fd);
    // Half written it would speak for nobody; not made, nothing beside the
    // file could say it was never linked.
    if (error) {
        ::unlink(nativa(marca).constData());
        throw MarcaSinHacer(error, marca);
    }
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(temporal).absolutePath());
    return propia.texto() + QLatin1Char('@') + cambioDe(st);
}

namespace {

/// Raised, with `error`, when the entry `ruta` that a removal or a move
/// answered it for may still be there: a share may do what it was asked
/// and answer with an error all the same, so only a look that finds nothing
/// proves it went.
void quitadaOFallar(int error, const QString& ruta)
{
    struct stat st {};
    if (error != ENOENT && (::lstat(nativa(ruta).constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)))
        FicheroEnvioTemporal::fallar(error, ruta);
}

} // namespace

void FicheroEnvioTemporal::quitarMarcaSinEnlace(const QString& temporal)
{
    bool quitada = false;
    for (const QString& marca : {marcaSinEnlace(temporal), marcaApartada(temporal)}) {
        if (::unlink(nativa(marca).constData()) == 0) {
            quitada = true;
            continue;
        }
        const int error = errno;
        quitadaOFallar(error, marca);
        quitada = quitada || error != ENOENT;
    }
    // Without its mark the note of its change says nothing; left, the
    // clean-up takes it with its file.
    quitada = ::unlink(nativa(marcaRepuesta(temporal)).constData()) == 0 || quitada;
    if (quitada)
        ArchivosEnvio::sincronizarCarpeta(QFileInfo(temporal).absolutePath());
}

void FicheroEnvioTemporal::apartarMarcaSinEnlace(const QString& temporal)
{
    const QString marca = marcaSinEnlace(temporal);
    if (::rename(nativa(marca).constData(), nativa(marcaApartada(temporal)).constData()) != 0) {
        const int error = errno;
        quitadaOFallar(error, marca);
        if (error == ENOENT)
            return;
    }
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(temporal).absolutePath());
}

namespace {

/// Notes beside the temporary file `temporal` the change its mark, put back
/// by the naming itself, shows now (`st`): the move changed it, and the
/// row that noted the mark's first one may not be written now. Not noted,
/// the mark proves nothing more.
bool anotarRepuesta(const QString& temporal, const struct stat& st)
{
    const QByteArray nota = nativa(marcaRepuesta(temporal));
    const QByteArray texto = cambioDe(st).toLatin1();
    const int fd = ::open(nota.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ArchivosEnvio::comoLaBaseDeDatos(fd);
    const bool escrito = ::write(fd, texto.constData(), size_t(texto.size())) == texto.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!escrito)
        ::unlink(nota.constData());
    return escrito;
}

/// What was noted beside the temporary file `temporal` of its mark put back
/// (anotarRepuesta); "" when nothing is.
QString repuesta(const QString& temporal)
{
    const int fd = ::open(nativa(marcaRepuesta(temporal)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray texto(64, Qt::Uninitialized);
    const ssize_t leido = ::read(fd, texto.data(), size_t(texto.size()));
    ::close(fd);
    return leido > 0 ? QString::fromLatin1(texto.left(leido)) : QString();
}

} // namespace

bool FicheroEnvioTemporal::reponerMarcaSinEnlace(const QString& temporal)
{
    const QByteArray apartada = nativa(marcaApartada(temporal));
    const QByteArray marca = nativa(marcaSinEnlace(temporal));
    struct stat aparte {};
    const bool habia = ::lstat(apartada.constData(), &aparte) == 0 && S_ISREG(aparte.st_mode);
    const bool movida = ::rename(apartada.constData(), marca.constData()) == 0;
    // Never set aside, or a share that moved it and answered an error: only
    // a mark seen under its name says the file was never linked.
    struct stat st {};
    if (::lstat(marca.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return movida;
    // The very mark set aside, and no other, is noted as put back: the
    // node it had aside, with nothing left there.
    struct stat sigue {};
    // Without its note, its moved change time proves nothing where births
    // are not kept: no promise rests on it.
    if (habia && st.st_dev == aparte.st_dev && st.st_ino == aparte.st_ino
        && (movida || (::lstat(apartada.constData(), &sigue) != 0 && errno == ENOENT))
        && !anotarRepuesta(temporal, st))
        return false;
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(temporal).absolutePath());
    return true;
}

FicheroEnvioTemporal::Mirada FicheroEnvioTemporal::sinEnlazar(const QString& token, const QString& intento,
                                                               const QString& nota) const
{
    const Identidad marcada = Identidad::leer(nota.section(QLatin1Char('@'), 0, 0));
    const QString cambio = nota.section(QLatin1Char('@'), 1);
    Mirada m;
    const int fd = abrirNombrado(marcaSinEnlace(m_ruta), m);
    if (fd < 0)
        return m;
    struct stat marca {};
    QByteArray texto(1024, Qt::Uninitialized);
    ssize_t leido = -1;
    Identidad suya;
    const bool regular = ::fstat(fd, &marca) == 0 && S_ISREG(marca.st_mode);
    if (regular) {
        suya = Identidad::deAbierto(fd);
        leido = ::read(fd, texto.data(), size_t(texto.size()));
    }
    ::close(fd);
    if (!regular)
        return {Contenido::Otro};
    if (leido < 0)
        return {Contenido::SinMirar, EIO};
    texto.truncate(leido);
    // A mark of another send or another try proves nothing.
    const QStringList partes = QString::fromUtf8(texto).split(QLatin1Char('\n'));
    if (token.isEmpty() || intento.isEmpty() || partes.size() != 3 || partes.at(0) != token
        || partes.at(1) != intento || !marcada.valida())
        return {Contenido::Otro};
    // Nor one beside another file, or put back from a backup (another file,
    // whatever it says); where the file system cannot tell, nothing is
    // concluded.
    const Identidad junto = Identidad::leer(partes.at(2));
    if (!suya.valida() || !junto.valida() || !m_identidad.valida())
        return {Contenido::SinMirar, EIO};
    for (const auto& [una, otra] : {std::pair{suya, marcada}, std::pair{junto, m_identidad}}) {
        if (una.igual(otra, Identidad::Igual::Escrito))
            continue;
        return una.nacimiento == 0 || otra.nacimiento == 0 ? Mirada{Contenido::SinConfirmar}
                                                           : Mirada{Contenido::Otro};
    }
    // Where births are not kept, a node freed by the try's own mark may be
    // given to one put back since, the same bytes: only the very mark still
    // shows the change it had once placed, or the one the naming noted as
    // it put it back itself. Touched otherwise (its mode written again, or
    // put back from a backup: nothing tells which), it is doubt. A row that
    // noted none keeps the node's word.
    if ((suya.nacimiento == 0 || marcada.nacimiento == 0) && !cambio.isEmpty() && cambio != cambioDe(marca)
        && repuesta(m_ruta) != cambioDe(marca))
        return {Contenido::Otro, 0, true};
    struct stat propio {};
    const int r = m_cerrojo >= 0 ? ::fstat(m_cerrojo, &propio) : ::lstat(nativa(m_ruta).constData(), &propio);
    if (r != 0)
        return {Contenido::SinMirar, errno};
    return propio.st_nlink == 1 ? Mirada{Contenido::Propio} : Mirada{Contenido::Otro};
}

namespace {

/// Notes beside the temporary file `temporal` the identity of the file the
/// name `destino` holds, on the disk, before the two are exchanged; false
/// when it cannot be noted.
bool anotarSalido(const QString& temporal, const QString& destino)
{
    const QByteArray texto = FicheroEnvioTemporal::Identidad::de(destino).texto().toLatin1();
    const QByteArray marca = nativa(marcaSalido(temporal));
    const int fd = ::open(marca.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ArchivosEnvio::comoLaBaseDeDatos(fd);
    const bool escrito = ::write(fd, texto.constData(), size_t(texto.size())) == texto.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!escrito) {
        ::unlink(marca.constData());
        return false;
    }
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(temporal).absolutePath());
    return true;
}

void quitarSalido(const QString& temporal) { ::unlink(nativa(marcaSalido(temporal)).constData()); }

/// What came out of the name, as noted beside `temporal` before the
/// exchange: Propio with its identity in `salido`; Nada when nothing says
/// it (no note, or one that holds no identity); SinMirar when the note
/// cannot be read.
Mirada leerSalido(const QString& temporal, FicheroEnvioTemporal::Identidad& salido)
{
    Mirada m;
    const int fd = abrirNombrado(marcaSalido(temporal), m);
    if (fd < 0)
        return m;
    QByteArray texto(128, Qt::Uninitialized);
    const ssize_t leido = ::read(fd, texto.data(), size_t(texto.size()));
    ::close(fd);
    if (leido < 0)
        return {Contenido::SinMirar, EIO};
    texto.truncate(leido);
    salido = FicheroEnvioTemporal::Identidad::leer(QString::fromLatin1(texto));
    return salido.valida() ? Mirada{Contenido::Propio} : Mirada{Contenido::Nada};
}

} // namespace

bool FicheroEnvioTemporal::darNombre(const QString& ruta, const Identidad& identidad, int fd,
                                     const QString& destino, const std::function<void(const char*)>& etapa)
{
    const auto avisar = [&etapa](const char* nombre) {
        if (etapa)
            etapa(nombre);
    };
    // A share may give the name and still answer with an error (its reply
    // lost, the call sent again): a failure is believed only once the name
    // is seen not to hold this very file, as a recovery would judge it. A
    // name that cannot be looked at proves nothing either way.
    const auto dado = [&ruta, &identidad, fd, &destino](int error) {
        return hechoPeseAlError(destino, ruta, identidad, fd, error);
    };
    const bool renombrado = renombrar()(nativa(ruta).constData(), nativa(destino).constData()) == 0;
    int error = errno;
    if (renombrado || dado(error))
        return true;
    if (error == EEXIST)
        return false;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        fallar(error, destino);
    // The file system cannot rename without replacing: a hard link fails
    // when the name is taken, but leaves two names until the first goes.
    avisar(kEtapaEnlace);
    const bool enlazado = enlazar()(nativa(ruta).constData(), nativa(destino).constData()) == 0;
    error = errno;
    if (enlazado || dado(error)) {
        avisar(kEtapaEnlazado);
        ::unlink(nativa(ruta).constData());
        return true;
    }
    avisar(kEtapaSinEnlace);
    if (error == EEXIST)
        return false;
    if (!sinEnlaces(error))
        fallar(error, destino);
    // Without hard links the name is checked first: only another
    // workstation taking it in between could be replaced.
    struct stat st;
    if (::lstat(nativa(destino).constData(), &st) == 0)
        return false;
    if (::rename(nativa(ruta).constData(), nativa(destino).constData()) != 0) {
        error = errno;
        if (!dado(error))
            fallar(error, destino);
    }
    return true;
}

bool FicheroEnvioTemporal::sustituir(const QString& destino, const QString& aceptada,
                                     const std::function<void(const char*)>& etapa)
{
    const auto avisar = [&etapa](const char* nombre) {
        if (etapa)
            etapa(nombre);
    };
    // An earlier try, cut short, moved the file that had the name aside: it
    // gets its name back first, and is moved aside and checked again below.
    const QString aparte = apartadoDe(m_ruta);
    devolverApartado(m_ruta, destino);
    // A share may exchange the two files and still answer with an error:
    // the answer is believed only once the name is seen not to hold this
    // very file. A name that cannot be looked at proves nothing either way.
    const auto intercambiado = [this, &destino](int error) {
        if (error == ENOENT || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
            return false;
        return hechoPeseAlError(destino, m_ruta, m_identidad, m_cerrojo, error, true);
    };
    const QString temporal = m_ruta;
    for (;;) {
        // What has the name is noted first: should this run end before what
        // comes out is checked, only that very file is ever given the name
        // back, never a copy put under the temporary name since. Where it
        // cannot be noted, it is moved aside and checked first instead.
        if (!anotarSalido(temporal, destino))
            break;
        const bool hecho = intercambiar()(nativa(m_ruta).constData(), nativa(destino).constData()) == 0;
        const int error = errno;
        // An exchange that may have been done keeps its note.
        if (hecho || intercambiado(error)) {
            avisar(kEtapaIntercambiado);
            // What had the name is under the temporary one now.
            if (!aceptada.isEmpty() && firma(m_ruta) == aceptada) {
                ::unlink(nativa(m_ruta).constData());
                quitarSalido(temporal);
                nombrado(destino);
                return true;
            }
            // Another file took the name meanwhile: it goes back.
            if (intercambiar()(nativa(m_ruta).constData(), nativa(destino).constData()) == 0) {
                quitarSalido(temporal);
                return false;
            }
            // It cannot go back: this file has the name now, and the one that
            // came out is kept beside it under a name of its own, never
            // removed as this temporary file would be.
            m_apartado = alLado(m_ruta, destino, QStringLiteral(".otro"));
            if (m_apartado.isEmpty())
                m_apartado = m_ruta;
            else
                quitarSalido(temporal);
            nombrado(destino);
            return true;
        }
        quitarSalido(temporal);
        if (error == ENOENT) {
            // Nothing has the name now (or this file is gone, which the
            // naming says).
            if (nombrarSinSustituir(destino, etapa))
                return true;
            continue;
        }
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            fallar(error, destino);
        break;
    }
    // The file system cannot exchange two files: what has the name is moved
    // aside, in one step that never replaces, and checked there.
    if (renombrar()(nativa(destino).constData(), nativa(aparte).constData()) == 0) {
        avisar(kEtapaAparte);
        if (aceptada.isEmpty() || firma(aparte) != aceptada) {
            if (renombrar()(nativa(aparte).constData(), nativa(destino).constData()) != 0)
                fallar(errno, destino);
            return false;
        }
        bool dado = false;
        try {
            dado = nombrarSinSustituir(destino, etapa);
        } catch (...) {
            // Not named (the send was ended meanwhile, or the name failed).
            devolverApartado(m_ruta, destino);
            throw;
        }
        if (dado)
            ::unlink(nativa(aparte).constData());
        else
            devolverApartado(m_ruta, destino);
        return dado;
    }
    const int error = errno;
    if (error == ENOENT)
        return nombrarSinSustituir(destino, etapa);
    // The file he agreed to replace is still aside from an earlier try, as
    // another file took his name since: that one is not his to replace.
    if (error == EEXIST)
        return false;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        fallar(error, destino);
    // Nor a rename that never replaces: the name is checked first, and only
    // another workstation taking it in between could be replaced.
    const QString actual = firma(destino);
    if (actual.isEmpty())
        return nombrarSinSustituir(destino, etapa);
    if (actual != aceptada)
        return false;
    if (::rename(nativa(m_ruta).constData(), nativa(destino).constData()) != 0)
        fallar(errno, destino);
    nombrado(destino);
    return true;
}

QString FicheroEnvioTemporal::apartadoDe(const QString& temporal)
{
    return temporal + QStringLiteral(".aparte");
}

QString FicheroEnvioTemporal::devolverApartado(const QString& temporal, const QString& destino)
{
    if (temporal.isEmpty())
        return QString();
    const QString aparte = apartadoDe(temporal);
    // Given by the one naming, which never replaces: a file that took the
    // name since keeps it.
    try {
        if (nombrarSinSustituir(aparte, destino))
            return QString();
    } catch (const Fallo&) {
    }
    // Only a look that finds nothing there says nothing is aside.
    const Mirada queda = faltaONoMirado(aparte);
    switch (queda.contenido) {
    case Contenido::Nada:
        return QString();
    case Contenido::Propio:
    case Contenido::Otro:
    case Contenido::SinConfirmar:
    case Contenido::SinMirar:
        break;
    }
    return aparte;
}

QString FicheroEnvioTemporal::alLado(const QString& ruta, const QString& base, const QString& sufijo)
{
    for (int n = 0; n < 100; ++n) {
        const QString otro = base + sufijo + (n ? QString::number(n) : QString());
        if (renombrar()(nativa(ruta).constData(), nativa(otro).constData()) == 0)
            return otro;
        if (errno != EEXIST)
            break;
    }
    return QString();
}

QString FicheroEnvioTemporal::dejarDudoso(const QString& temporal, const QString& destino)
{
    // Hidden, as the temporary file was: it may be a copy of a send the
    // bank has already, and is no send file to be taken there.
    const QFileInfo nombre(destino);
    const QString otro =
        alLado(temporal, nombre.dir().filePath(QLatin1Char('.') + nombre.fileName()), QStringLiteral(".dudoso"));
    if (otro.isEmpty())
        return QString();
    quitarSalido(temporal);
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(destino).absolutePath());
    return otro;
}

FicheroEnvioTemporal::FinSustitucion FicheroEnvioTemporal::acabarSustitucion(const QString& temporal,
                                                                             const QString& destino,
                                                                             const QString& aceptada)
{
    struct stat st;
    bool hay = ::lstat(nativa(temporal).constData(), &st) == 0;
    if (!hay && errno != ENOENT && errno != ENOTDIR)
        return FinSustitucion::SinMirar;
    if (hay && !aceptada.isEmpty() && firma(temporal) == aceptada) {
        ::unlink(nativa(temporal).constData());
        hay = false;
    }
    if (hay) {
        // Exchanged with another workstation's file: it goes back, but only
        // the very file noted before the exchange. What stands there may be
        // a copy of it put back once it went: that never takes the name
        // again. Births on both sides tell the two apart; a node alone does
        // not (a freed node is given again, and a share may number its own).
        Identidad salido;
        const Mirada nota = leerSalido(temporal, salido);
        if (nota.contenido == Contenido::SinMirar)
            return FinSustitucion::SinMirar;
        const Identidad alli = Identidad::de(temporal);
        if (!alli.valida()) {
            if (faltaONoMirado(temporal).contenido != Contenido::Nada)
                return FinSustitucion::SinMirar;
        } else if (nota.contenido != Contenido::Propio || alli.nacimiento == 0 || salido.nacimiento == 0) {
            return FinSustitucion::Dudoso;
        } else if (alli.igual(salido, Identidad::Igual::Escrito)) {
            if (intercambiar()(nativa(temporal).constData(), nativa(destino).constData()) != 0)
                fallar(errno, destino);
            quitarSalido(temporal);
            ArchivosEnvio::sincronizarCarpeta(QFileInfo(destino).absolutePath());
            return FinSustitucion::Devuelto;
        }
    }
    quitarSalido(temporal);
    // One moved aside was checked before the send file took the name, which
    // it never takes over it: it stays unless it is the file he agreed to
    // replace.
    const QString aparte = apartadoDe(temporal);
    if (!aceptada.isEmpty() && ::lstat(nativa(aparte).constData(), &st) == 0 && firma(aparte) == aceptada)
        ::unlink(nativa(aparte).constData());
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(destino).absolutePath());
    return FinSustitucion::Nombrado;
}

bool FicheroEnvioTemporal::volverATemporal(const QString& temporal)
{
    if (!m_nombrado)
        return true;
    if (m_cerrojo < 0 || temporal.isEmpty() || !mismoFichero(m_cerrojo, m_ruta))
        return false;
    if (renombrar()(nativa(m_ruta).constData(), nativa(temporal).constData()) != 0) {
        // Without a rename that never replaces: the temporary name is this
        // file's own, which nobody else takes.
        if ((errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            || ::rename(nativa(m_ruta).constData(), nativa(temporal).constData()) != 0)
            return false;
    }
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(temporal).absolutePath());
    m_nombrado = false;
    m_ruta = temporal;
    return true;
}
