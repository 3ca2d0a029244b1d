#include "MantenimientoBD.h"

#include "BaseDatos.h"
#include "BloqueoPresencia.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFuente = QStringLiteral("MantenimientoBD");
const QString kCrLf = QStringLiteral("\r\n");

enum Texto : qint32 {
    TituloAplicacion = 10675,
    ErrorConexion = 10677,
    NoSePudoCerrar = 10678,
    NoSePudoAbrir = 10679,
    NoSePudoRealizar = 10680,
    AbiertaPorOtro = 10681,
    Compactada = 10682,
    Reparada = 10683,
    LaBaseDeDatos = 10821,
    YaExiste = 10822,
    DeseaSobreescribir = 10823,
    TituloCopia = 10824,
    CopiaRealizada = 10825,
    VariosNombres = 11403,
    GrupoPerdido = 11404,
};

std::function<void(MantenimientoBD::Paso)> gObservador;

void paso(MantenimientoBD::Paso p)
{
    if (gObservador)
        gObservador(p);
}

QString titulo(qint32 numero)
{
    return numero == TituloAplicacion ? MsgBox::tituloAplicacion() : LoadResString(numero);
}

[[noreturn]] void fallarArchivo(int error, const QString& ruta)
{
    switch (error) {
    case ENOENT:
        throw Failure(ErrNum::FileNotFound, kFuente, QStringLiteral("No se encontró el archivo '%1'").arg(ruta));
    case EACCES:
    case EPERM:
    case EROFS:
        throw Failure(ErrNum::PermissionDenied, kFuente, QStringLiteral("Permiso denegado: '%1'").arg(ruta));
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        throw Failure(ErrNum::DiskFull, kFuente, QStringLiteral("Disco lleno: '%1'").arg(ruta));
    default:
        throw Failure(ErrNum::FileIo, kFuente,
                      QStringLiteral("Error de E/S en '%1': %2").arg(ruta, QString::fromLocal8Bit(std::strerror(error))));
    }
}

/// Writes what the file holds to the disk, so that a rename never publishes
/// a name whose contents are still only in memory.
void asentar(const QString& ruta)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fallarArchivo(errno, ruta);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        fallarArchivo(error, ruta);
}

/// A new, empty file readable by its owner only, beside `destino` (the same
/// folder, so that the final rename cannot cross filesystems).
QString crearTemporal(const QString& destino)
{
    const QFileInfo info(destino);
    for (;;) {
        const QString nombre = QStringLiteral(".%1.%2.tmp")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString ruta = info.dir().filePath(nombre);
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return ruta;
        }
        if (errno != EEXIST)
            fallarArchivo(errno, ruta);
    }
}

void borrarTemporal(const QString& ruta)
{
    QFile::remove(ruta);
    QFile::remove(ruta + QStringLiteral("-journal"));
}

/// The file a path names, links resolved: the one a rename must replace,
/// so that a link keeps naming the new data. A path that does not exist
/// yet keeps its name in its real folder.
QString rutaReal(const QString& ruta)
{
    const QFileInfo info(ruta);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString carpeta = info.absoluteDir().canonicalPath();
    return carpeta.isEmpty() ? info.absoluteFilePath() : QDir(carpeta).filePath(info.fileName());
}

/// A rename gives the new data to one name only: a database file with a
/// second (hard) name is refused before anything is written.
void exigirUnSoloNombre(const QString& ruta)
{
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) == 0 && st.st_nlink > 1)
        throw Failure(ErrBD::General, kFuente, LoadResString(VariosNombres) + ruta);
}

/// The new file of an upkeep takes the mode and group of the file it
/// replaces (BloqueoPresencia::comoLaBaseDeDatos), so that every user who
/// could open that file still can: false when its group could not be given
/// and its members lose rights. Without a model it stays private.
bool comoElOriginal(const QString& temporal, const QString& modelo)
{
    if (modelo.isEmpty())
        return true;
    const int fd = ::open(QFile::encodeName(temporal).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fallarArchivo(errno, temporal);
    const BloqueoPresencia::Permisos hecho = BloqueoPresencia::comoLaBaseDeDatos(fd, modelo);
    const int error = errno;
    ::close(fd);
    if (hecho == BloqueoPresencia::Permisos::Fallidos)
        fallarArchivo(error, temporal);
    return hecho == BloqueoPresencia::Permisos::Conservados;
}

/// The success text of an upkeep, with the lost group said after it.
QString conGrupo(const QString& texto, bool grupoConservado)
{
    return grupoConservado ? texto : texto + kCrLf + LoadResString(GrupoPerdido);
}

/// Removes the temporary files that a killed upkeep left beside `ruta`.
/// Only under the exclusive lock: then no other upkeep is writing one.
void limpiarRestos(const QString& ruta)
{
    const QFileInfo info(ruta);
    const QRegularExpression resto(QStringLiteral("^\\.%1\\.[0-9a-f]{16}\\.tmp(-journal)?$")
                                       .arg(QRegularExpression::escape(info.fileName())));
    const QDir carpeta = info.dir();
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (resto.match(nombre).hasMatch())
            QFile::remove(carpeta.filePath(nombre));
}

/// Takes the database for the upkeep alone: its exclusive presence lock, and
/// the leftovers of earlier upkeep beside `rutas` removed.
void tomarParaMantenimiento(BloqueoPresencia& bloqueo, const QStringList& rutas)
{
    bloqueo.exclusivo(gstrRutaBD);
    exigirUnSoloNombre(gstrRutaBD);
    for (const QString& ruta : rutas) {
        limpiarRestos(ruta);
        limpiarRestos(MantenimientoBD::formaMcr(ruta));
    }
    paso(MantenimientoBD::Paso::Bloqueada);
}

/// Rows of every table, to tell a complete copy from a truncated one.
QMap<QString, qint64> recuento(BaseDatos& bd)
{
    QMap<QString, qint64> filas;
    Recordset tablas = bd.consulta(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (; !tablas.Eof(); tablas.MoveNext()) {
        const QString tabla = tablas.value(0).toString();
        QString cita = tabla;
        cita.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        Recordset n = bd.consulta(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(cita));
        filas.insert(tabla, n.value(0).toLongLong());
    }
    return filas;
}

/// Opens the copy with the key and checks it holds what the original held.
/// A copy that is to take the database's place at `lugar` first notes that
/// it lives there now, so that it stays the same database for its sends in
/// progress and the names of its temporary files.
void comprobarCopia(const QString& copia, const QString& clave, const QMap<QString, qint64>& esperado,
                    const QString& lugar)
{
    std::unique_ptr<BaseDatos> bd = BaseDatos::abrir(copia, clave);
    if (!lugar.isEmpty())
        EnviosEnCurso::mudar(*bd, QStringLiteral("main"), rutaReal(gstrRutaBD), EnviosEnCurso::identidadFichero(copia),
                             lugar);
    Recordset estado = bd->consulta(QStringLiteral("PRAGMA quick_check"));
    const bool sana = !estado.Eof() && estado.value(0).toString() == QLatin1String("ok");
    if (!sana || recuento(*bd) != esperado)
        throw Failure(ErrBD::General, kFuente, QStringLiteral("La copia '%1' no está completa.").arg(copia));
}

/// Replaces `destino` by `origen` in one step.
void sustituir(const QString& origen, const QString& destino)
{
    if (::rename(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData()) != 0)
        fallarArchivo(errno, destino);
    // Make the new name itself durable.
    const QString carpeta = QFileInfo(destino).absolutePath();
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    paso(MantenimientoBD::Paso::Sustituido);
}

/// A compacted copy of `origen`, with its key, written and checked under a
/// temporary name beside `destino`; its path. `filas` receives the rows of
/// every table. `lugar`: where the copy is to live as the database ("" for a
/// backup).
QString compactarJuntoA(const QString& origen, const QString& destino, const QString& clave,
                        QMap<QString, qint64>& filas, const QString& lugar)
{
    std::unique_ptr<BaseDatos> bd = BaseDatos::abrir(origen, clave);
    filas = recuento(*bd);
    const QString temporal = crearTemporal(destino);
    try {
        paso(MantenimientoBD::Paso::TemporalCreado);
        // An empty file is an empty database: it is attached and filled
        // without the engine ever creating a file of its own.
        bd->ejecutar(QStringLiteral("ATTACH DATABASE ? AS compacta KEY ?"), {temporal, clave});
        bd->consulta(QStringLiteral("SELECT sqlcipher_export('compacta')"));
        bd->ejecutar(QStringLiteral("DETACH DATABASE compacta"));
        bd.reset();
        asentar(temporal);
        paso(MantenimientoBD::Paso::TemporalEscrito);
        comprobarCopia(temporal, clave, filas, lugar);
        paso(MantenimientoBD::Paso::TemporalComprobado);
    } catch (...) {
        bd.reset();
        borrarTemporal(temporal);
        throw;
    }
    return temporal;
}

/// Writes all of `datos` to `fd`; the errno of the failure, or 0.
int escribirTodo(int fd, const QByteArray& datos)
{
    for (qsizetype hecho = 0; hecho < datos.size();) {
        const ssize_t n = ::write(fd, datos.constData() + hecho, size_t(datos.size() - hecho));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        hecho += n;
    }
    return 0;
}

/// A byte-for-byte copy of `origen`, checked against `filas`, under a
/// temporary name beside `destino`; its path. `lugar` as for
/// compactarJuntoA. A failure names `destino`,
/// the file the user knows, never the temporary one.
QString copiarJuntoA(const QString& origen, const QString& destino, const QString& clave,
                     const QMap<QString, qint64>& filas, const QString& lugar)
{
    const QString temporal = crearTemporal(destino);
    try {
        paso(MantenimientoBD::Paso::TemporalCreado);
        QFile entrada(origen);
        if (!entrada.open(QIODevice::ReadOnly))
            fallarArchivo(ENOENT, origen);
        const int fd = ::open(QFile::encodeName(temporal).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            fallarArchivo(errno, destino);
        int error = 0;
        while (error == 0 && !entrada.atEnd()) {
            const QByteArray trozo = entrada.read(1 << 20);
            if (trozo.isEmpty() && entrada.error() != QFileDevice::NoError) {
                ::close(fd);
                fallarArchivo(EIO, origen);
            }
            error = escribirTodo(fd, trozo);
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            fallarArchivo(error, destino);
        paso(MantenimientoBD::Paso::TemporalEscrito);
        comprobarCopia(temporal, clave, filas, lugar);
        paso(MantenimientoBD::Paso::TemporalComprobado);
    } catch (...) {
        borrarTemporal(temporal);
        throw;
    }
    return temporal;
}

void avisoApertura(qint32 tituloCaja)
{
    MsgBox::Show(LoadResString(ErrorConexion) + kCrLf + LoadResString(NoSePudoAbrir), vb::vbCritical,
                 titulo(tituloCaja));
}

void avisoCierre(qint32 tituloCaja)
{
    MsgBox::Show(LoadResString(ErrorConexion) + kCrLf + LoadResString(NoSePudoCerrar), vb::vbCritical,
                 titulo(tituloCaja));
}

/// Closes the connection; false (never a failure) when it refuses.
bool cerrar()
{
    try {
        return gobjConexion->closeConnection();
    } catch (const Failure&) {
        return false;
    }
}

/// Opens the connection on the database; false (never a failure) when it
/// cannot be opened.
bool reabrir()
{
    try {
        return gobjConexion->openConnection(gstrRutaBD);
    } catch (const Failure&) {
        return false;
    }
}

/// What every failure of compaction, repair and backup ends in: the reason,
/// then the database opened again.
void informarFallo(const Failure& f, PunteroEspera& puntero, bool grupoConservado = true)
{
    puntero.restaurar();
    const QString texto = f.number() == ErrNum::OpenedByOtherUser
                              ? LoadResString(NoSePudoRealizar) + QStringLiteral(".") + LoadResString(AbiertaPorOtro)
                              : f.description();
    MsgBox::Show(conGrupo(texto, grupoConservado), vb::vbExclamation, titulo(TituloAplicacion));
    if (!reabrir())
        avisoApertura(TituloAplicacion);
}

/// The common part of both backups, up to the live database replaced by the
/// fresh copy. False when the user kept the old backup (the database is open
/// again then). `grupoConservado` turns false when the new files could not
/// take the database's group.
bool hacerCopia(PunteroEspera& puntero, bool& grupoConservado)
{
    const QString copia = gstrRutaCopiaBD;
    if (QFileInfo::exists(copia) || QFileInfo::exists(MantenimientoBD::formaMcr(copia))) {
        puntero.restaurar();
        const QString pregunta = LoadResString(LaBaseDeDatos) + copia + LoadResString(YaExiste) + kCrLf + kCrLf +
                                 LoadResString(DeseaSobreescribir);
        if (MsgBox::Show(pregunta, vb::vbYesNo, titulo(TituloCopia)) != vb::vbYes) {
            if (!reabrir())
                avisoApertura(TituloCopia);
            return false;
        }
        puntero.esperar();
    }
    // The old backup stays until the new one is complete: it is replaced by
    // the rename, not deleted first.
    BloqueoPresencia bloqueo;
    const QString bdReal = rutaReal(gstrRutaBD);
    const QString copiaReal = rutaReal(copia);
    tomarParaMantenimiento(bloqueo, {bdReal, copiaReal});
    // Both files are written and checked before either name changes: a
    // failure (a full disk) leaves no backup behind and the database as it
    // was.
    QMap<QString, qint64> filas;
    const QString nuevaCopia = compactarJuntoA(gstrRutaBD, copiaReal, gstrPasswordBD, filas, QString());
    QString nuevaBD;
    try {
        nuevaBD = copiarJuntoA(nuevaCopia, bdReal, gstrPasswordBD, filas, bdReal);
        const bool bdConGrupo = comoElOriginal(nuevaBD, bdReal);
        // The backup holds what the database holds: whoever may read the
        // one may read the other, in a folder the group shares as well.
        const bool copiaConGrupo = comoElOriginal(nuevaCopia, bdReal);
        sustituir(nuevaBD, bdReal);
        nuevaBD.clear();
        grupoConservado = bdConGrupo;
        sustituir(nuevaCopia, copiaReal);
        grupoConservado = bdConGrupo && copiaConGrupo;
    } catch (...) {
        borrarTemporal(nuevaCopia);
        if (!nuevaBD.isEmpty())
            borrarTemporal(nuevaBD);
        throw;
    }
    Tools::RenombrarCopiaMCR();
    return true;
}

/// Backup, then `despues` on the open database, then the success text.
void copiaSeguridad(const std::function<void()>& despues)
{
    PunteroEspera puntero;
    if (!cerrar()) {
        puntero.restaurar();
        avisoCierre(TituloCopia);
        return;
    }
    bool grupoConservado = true;
    try {
        if (!hacerCopia(puntero, grupoConservado))
            return;
        if (!reabrir()) {
            puntero.restaurar();
            avisoApertura(TituloCopia);
            return;
        }
        puntero.restaurar();
        despues();
        MsgBox::Show(conGrupo(LoadResString(CopiaRealizada), grupoConservado),
                     grupoConservado ? vb::vbInformation : vb::vbExclamation, titulo(TituloCopia));
    } catch (const Failure& f) {
        informarFallo(f, puntero, grupoConservado);
    }
}

} // namespace

namespace MantenimientoBD {

QString formaMcr(const QString& ruta)
{
    QString r = ruta;
    return r.replace(QStringLiteral(".mdb"), QStringLiteral(".mcr"), Qt::CaseSensitive);
}

QString carpetaDe(const QString& ruta)
{
    return ruta.left(ruta.lastIndexOf(QLatin1Char('/')) + 1);
}

QString rutaSemilla(const QString& rutaBD)
{
    return carpetaDe(rutaBD) + QStringLiteral("inicio.mcr");
}

QString rutaTemporalSalida(const QString& rutaBD)
{
    const qsizetype punto = rutaBD.indexOf(QLatin1Char('.'));
    if (punto < 0)
        throw Failure(ErrNum::InvalidCall, kFuente, QStringLiteral("Llamada a procedimiento o argumento no válidos"));
    return rutaBD.left(punto) + QStringLiteral("temp.mcr");
}

void fijarObservador(std::function<void(Paso)> observador)
{
    gObservador = std::move(observador);
}

void fijarDarGrupo(DarGrupo darGrupo)
{
    BloqueoPresencia::fijarDarGrupo(std::move(darGrupo));
}

} // namespace MantenimientoBD

namespace Tools {

void PrepararBDInicio()
{
    try {
        const QString mcr = MantenimientoBD::formaMcr(gstrRutaBD);
        const QString semilla = MantenimientoBD::rutaSemilla(gstrRutaBD);
        if (!QFileInfo::exists(gstrRutaBD) && !QFileInfo::exists(mcr)) {
            // QFile::rename never replaces a file another start put there
            // meanwhile.
            QFile archivo(semilla);
            if (!archivo.rename(mcr))
                fallarArchivo(QFileInfo::exists(semilla) ? EACCES : ENOENT, semilla);
        }
        // A seed left beside the database goes, whatever its letter case;
        // the database itself never does, even when it is named so.
        const QString carpeta = MantenimientoBD::carpetaDe(gstrRutaBD);
        const QDir dir(carpeta.isEmpty() ? QStringLiteral(".") : carpeta);
        const QString bd = QFileInfo(gstrRutaBD).absoluteFilePath();
        const QString bdMcr = QFileInfo(mcr).absoluteFilePath();
        const QStringList restos = dir.entryList({QStringLiteral("inicio.mcr")}, QDir::Files | QDir::Hidden,
                                                 QDir::NoSort);
        for (const QString& nombre : restos) {
            const QString ruta = dir.absoluteFilePath(nombre);
            if (nombre.compare(QStringLiteral("inicio.mcr"), Qt::CaseInsensitive) != 0 || ruta == bd || ruta == bdMcr)
                continue;
            if (!QFile::remove(ruta))
                fallarArchivo(EACCES, ruta);
        }
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbOKOnly, titulo(TituloAplicacion));
    }
}

void CompactarBD(const QString& strModo)
{
    PunteroEspera puntero;
    if (!cerrar()) {
        puntero.restaurar();
        avisoCierre(TituloAplicacion);
        return;
    }
    bool grupoConservado = true;
    try {
        {
            BloqueoPresencia bloqueo;
            const QString real = rutaReal(gstrRutaBD);
            tomarParaMantenimiento(bloqueo, {real});
            QMap<QString, qint64> filas;
            const QString nueva = compactarJuntoA(gstrRutaBD, real, gstrPasswordBD, filas, real);
            try {
                const bool nuevaConGrupo = comoElOriginal(nueva, real);
                sustituir(nueva, real);
                grupoConservado = nuevaConGrupo;
            } catch (...) {
                borrarTemporal(nueva);
                throw;
            }
        }
        if (!gobjConexion->openConnection(gstrRutaBD)) {
            puntero.restaurar();
            avisoApertura(TituloAplicacion);
            return;
        }
        puntero.restaurar();
        MsgBox::Show(conGrupo(LoadResString(strModo.isEmpty() ? Compactada : Reparada), grupoConservado),
                     grupoConservado ? vb::vbInformation : vb::vbExclamation, titulo(TituloAplicacion));
    } catch (const Failure& f) {
        informarFallo(f, puntero, grupoConservado);
    }
}

void CopiaSeguridad()
{
    copiaSeguridad([] {});
}

void CopiaSeguridadFecha(const QString& strFecha, const DepurarRemesas& depurar)
{
    copiaSeguridad([&] {
        // The backup is made: a purge that stops is reported as what it is.
        if (!depurar || !depurar(strFecha))
            throw Failure(ErrBD::General, kFuente, LoadResString(NoSePudoRealizar));
    });
}

void RenombrarCopiaMCR()
{
    try {
        if (gstrRutaCopiaBD.contains(QStringLiteral(".mdb")))
            sustituir(gstrRutaCopiaBD, MantenimientoBD::formaMcr(gstrRutaCopiaBD));
    } catch (const Failure& f) {
        if (f.number() != ErrNum::OpenedByOtherUser)
            MsgBox::Show(f.description(), vb::vbOKOnly, titulo(TituloAplicacion));
    }
}

void CompactarBDSalida()
{
    try {
        // The exit waits for it: the pointer says so, and is back before any message.
        PunteroEspera espera;
        gstrRutaBDTemp = MantenimientoBD::rutaTemporalSalida(gstrRutaBD);
        BloqueoPresencia bloqueo;
        const QString destino = rutaReal(MantenimientoBD::formaMcr(gstrRutaBD));
        tomarParaMantenimiento(bloqueo, {rutaReal(gstrRutaBD), destino});
        QMap<QString, qint64> filas;
        const QString nueva = compactarJuntoA(gstrRutaBD, destino, gstrPasswordBD, filas, destino);
        try {
            // Nobody is left to tell: the rights alone follow.
            static_cast<void>(comoElOriginal(nueva, gstrRutaBD));
            sustituir(nueva, destino);
        } catch (...) {
            borrarTemporal(nueva);
            throw;
        }
        if (destino != rutaReal(gstrRutaBD) && !QFile::remove(gstrRutaBD))
            fallarArchivo(EACCES, gstrRutaBD);
    } catch (const Failure& f) {
        if (f.number() != ErrNum::OpenedByOtherUser)
            MsgBox::Show(f.description(), vb::vbOKOnly, titulo(TituloAplicacion));
    }
}

} // namespace Tools
