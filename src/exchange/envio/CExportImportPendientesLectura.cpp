// The recovery reads: where a send's files are as this run reaches the
// database, and the records an earlier build kept beside it.

#include "CExportImport.h"
#include "PasosRecuperacion.h"

#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "CHistoricosCtrl.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include "ValoresDatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace recuperacion;

namespace {

/// The day and the remittances of the send whose history row names `copia`,
/// where `fecha` and `ids` lack them.
void delHistorico(const QString& copia, QDate& fecha, QStringList& ids)
{
    // A failed query leaves the date and remittances as they stood when it failed, and the caller
    // goes on with them.
    try {
        // The LEFT JOIN still returns a history row that has no remittances, so its date can be
        // recovered even when no ids can.
        Recordset rs = gdbDatos->consulta(
            QStringLiteral("SELECT H.FechaGeneracion AS fecha, RH.IdRemesa AS remesa FROM Historicos H "
                           "LEFT JOIN Remesas_Historico RH ON RH.IdHistorico = H.IdHistorico "
                           "WHERE H.Descripcion = ? ORDER BY RH.IdRemesa"),
            {ValoresDatos::texto(copia)});
        // Decided before the loop, because ids grows inside it: testing it there would stop after
        // the first remittance. A list that came with entries is left as it is.
        const bool sinRemesas = ids.isEmpty();
        for (; !rs.Eof(); rs.MoveNext()) {
            if (!fecha.isValid())
                fecha = ValoresDatos::fechaDeBD(rs.value(QStringLiteral("fecha")));
            const QString remesa = rs.value(QStringLiteral("remesa")).toString();
            if (sinRemesas && !remesa.isEmpty() && !ids.contains(remesa))
                ids << remesa;
        }
    } catch (const Failure&) {
        // Told with what the record gives.
    }
}

} // namespace

namespace recuperacion {

// Both errors for a path that leads nowhere share one text, as do both refusals; any other errno
// gets the system's own wording.
QString razon(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return LoadResString(RazonNoEsta);
    case EACCES:
    case EPERM:
        return LoadResString(RazonSinPermiso);
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Asks about the file itself, a symbolic link included, and falls back to its folder when the file
// cannot be examined. Empty means that neither could be examined or that the owner is the user
// running this process.
QString propietario(const QString& ruta)
{
    struct stat st {};
    if (::lstat(ArchivosEnvio::nativa(ruta).constData(), &st) != 0
        && ::stat(ArchivosEnvio::nativa(QFileInfo(ruta).absolutePath()).constData(), &st) != 0)
        return QString();
    // The clerk himself is no other user to wait for.
    if (st.st_uid == ::geteuid())
        return QString();
    // A user id with no account entry, as can happen on a shared disk, is given as its number.
    if (const passwd* p = ::getpwuid(st.st_uid))
        return QString::fromLocal8Bit(p->pw_name);
    return QString::number(st.st_uid);
}

// Follows a file that moved together with its database. A row written with /a/db/x.db and
// /a/out/f.txt, read from /b/db/x.db, gives ../out/f.txt and so /b/out/f.txt. The written path
// wins while its folder exists, and is also the answer when the moved folder does not. Only
// folders are tested, so the file itself may be absent.
QString rutaDesdeEstaBD(const QString& ruta, const Fila& fila, const QString& rutaBD)
{
    if (ruta.isEmpty() || fila.rutaBD.isEmpty())
        return ruta;
    const QFileInfo info(ruta);
    if (QFileInfo(info.absolutePath()).isDir())
        return ruta;
    const QString relativa = QDir(QFileInfo(fila.rutaBD).absolutePath()).relativeFilePath(info.absoluteFilePath());
    const QString movida = QDir::cleanPath(QDir(QFileInfo(rutaBD).absolutePath()).filePath(relativa));
    return QFileInfo(QFileInfo(movida).absolutePath()).isDir() ? movida : ruta;
}

// The mapping tests and moves the parent of the path it receives, so a made-up file name is added
// to make that parent the folder itself, then dropped. Nothing called x needs to exist.
QString carpetaDesdeEstaBD(const QString& carpeta, const Fila& fila, const QString& rutaBD)
{
    return QFileInfo(rutaDesdeEstaBD(QDir(carpeta).filePath(QStringLiteral("x")), fila, rutaBD)).absolutePath();
}

// The final name is tried before the temporary one, since a copy not yet renamed has only the
// latter. Empty when neither is a file.
QString copiaDondeEsta(const Fila& fila, const QString& rutaBD)
{
    for (const QString& copia : {fila.copia, fila.temporalCopia}) {
        const QString aquiEsta = rutaDesdeEstaBD(copia, fila, rutaBD);
        if (!aquiEsta.isEmpty() && QFileInfo(aquiEsta).isFile())
            return aquiEsta;
    }
    return QString();
}

// Unlike copiaDondeEsta, looks beside this database first even if the written folder still exists.
// With /a/x.db copied to /b/x.db, a copy written as /a/hist/c is sought at /b/hist/c before
// /a/hist/c.
QString copiaDeEstaCopia(const Fila& fila, const QString& rutaBD)
{
    if (!fila.rutaBD.isEmpty())
        for (const QString& copia : {fila.copia, fila.temporalCopia}) {
            if (copia.isEmpty())
                continue;
            const QString relativa = QDir(QFileInfo(fila.rutaBD).absolutePath()).relativeFilePath(copia);
            const QString aqui = QDir::cleanPath(QDir(QFileInfo(rutaBD).absolutePath()).filePath(relativa));
            if (QFileInfo(aqui).isFile())
                return aqui;
        }
    return copiaDondeEsta(fila, rutaBD);
}

// Gives the text for the first folder that cannot be reached, or an empty string when the row
// names no file or every folder answers.
QString carpetaFuera(const Fila& fila, const QString& rutaBD)
{
    for (const QString& ruta : {fila.temporal, fila.temporalCopia, fila.copia}) {
        if (ruta.isEmpty())
            continue;
        const QString carpeta = QFileInfo(rutaDesdeEstaBD(ruta, fila, rutaBD)).absolutePath();
        if (const int error = ArchivosEnvio::alcanzarCarpeta(carpeta))
            return LoadResString(MotivoCarpeta).arg(QDir::toNativeSeparators(carpeta), razon(error));
    }
    return QString();
}

// The temporary file's folder comes first; the row's folder field serves only when no temporary
// file is named.
QString carpetaEscrita(const Fila& fila, const QString& rutaBD)
{
    if (!fila.temporal.isEmpty())
        return QFileInfo(rutaDesdeEstaBD(fila.temporal, fila, rutaBD)).absolutePath();
    return fila.carpeta.isEmpty() ? QString() : carpetaDesdeEstaBD(fila.carpeta, fila, rutaBD);
}

void leerRegistrosAnteriores(const QString& rutaBD, RecuperacionEnvios& hecho)
{
    const QDir carpeta = QFileInfo(rutaBD).absoluteDir();
    // The database name is escaped so that its dots match only dots: for datos.db,
    // .datos.db.0123456789abcdef.envio matches, while the records of a neighbouring datosXdb do
    // not.
    const QRegularExpression forma(QStringLiteral("^\\.%1\\.[0-9a-f]{16}\\.envio$")
                                       .arg(QRegularExpression::escape(QFileInfo(rutaBD).fileName())));
    // Hidden is needed because the record names begin with a dot.
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!forma.match(nombre).hasMatch())
            continue;
        const QString ruta = carpeta.filePath(nombre);
        // One that cannot be read now stays for the next run, and is told.
        QFile f;
        const int fd = ArchivosEnvio::abrir(ruta, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            // Saved before close, which may overwrite errno. When only QFile fails there is no
            // errno to rely on, so EIO is used.
            const int error = fd < 0 ? errno : EIO;
            // QFile takes over the descriptor only if its open succeeds; otherwise it must be
            // closed here.
            if (fd >= 0)
                ::close(fd);
            // A record that vanished since the listing leaves nothing to tell.
            if (error != ENOENT) {
                RecuperacionEnvios::Anterior a;
                a.registro = ruta;
                a.error = razon(error);
                hecho.anteriores << a;
            }
            continue;
        }
        QJsonObject datos;
        // Each line is its own JSON object, and later lines override earlier keys: {"copia":"c"}
        // followed by {"nombrado":true} yields both. An empty or truncated line parses to an empty
        // object and adds nothing.
        for (const QByteArray& linea : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(linea).object();
            for (auto it = o.begin(); it != o.end(); ++it)
                datos.insert(it.key(), it.value());
        }
        f.close();
        const auto texto = [&datos](const char* clave) { return datos.value(QLatin1String(clave)).toString(); };
        // A missing key reads as false, so a record cut short before it is told. One that has it
        // set skips the telling and marking, but still goes through the clean-up below.
        if (!datos.value(QStringLiteral("nombrado")).toBool()) {
            RecuperacionEnvios::Anterior a;
            a.fecha = QDate::fromString(texto("fecha"), Qt::ISODate);
            a.copia = texto("copia");
            // Without SkipEmptyParts a missing list would become one empty id, and the history row
            // would not be asked for the remittances.
            QStringList ids = texto("remesas").split(QLatin1Char(','), Qt::SkipEmptyParts);
            // What the record lost with the crash, its history row gives.
            if ((!a.fecha.isValid() || ids.isEmpty()) && !a.copia.isEmpty())
                delHistorico(a.copia, a.fecha, ids);
            for (const QString& id : std::as_const(ids)) {
                QString descripcion;
                try {
                    descripcion = gdbDatos
                                      ->consulta(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"),
                                                 {id.toLongLong()})
                                      .value(0)
                                      .toString();
                } catch (const Failure&) {
                }
                // The bare id is shown when the remittance is gone, has no description or cannot
                // be read.
                a.remesas << (descripcion.isEmpty() ? id : descripcion);
            }
            // Its copy is marked where the history list would show it.
            try {
                // The order matters: marcarSinEnvio acts only after the name has proved usable and
                // a history row carries it. Its empty answer counts as success.
                a.marcado = !a.copia.isEmpty() && ValoresDatos::texto(a.copia) == a.copia
                            && gdbDatos
                                       ->consulta(QStringLiteral("SELECT count(*) FROM Historicos WHERE Descripcion = ?"),
                                                  {a.copia})
                                       .value(0)
                                       .toLongLong()
                                   > 0
                            && marcarSinEnvio(a.copia).isEmpty();
            } catch (const Failure&) {
            }
            hecho.anteriores << a;
        }
        // Its temporary files, where they are still the ones it wrote.
        if (texto("baseDatos") == PuestoEnvio::IdentidadBD::de(rutaBD).ruta)
            for (const auto& [temporal, id] : {std::pair{"temporal", "temporalId"}, {"temporalCopia", "temporalCopiaId"}})
                switch (FicheroEnvioTemporal::examinar(texto(temporal), Identidad::leer(texto(id)), QString()).contenido) {
                case FicheroEnvioTemporal::Contenido::Propio:
                    QFile::remove(texto(temporal));
                    break;
                // Whatever is not confirmed as the record's own file stays on disk.
                case FicheroEnvioTemporal::Contenido::Otro:
                case FicheroEnvioTemporal::Contenido::Nada:
                case FicheroEnvioTemporal::Contenido::SinConfirmar:
                case FicheroEnvioTemporal::Contenido::SinMirar:
                    break;
                }
        // Removed last, so a run interrupted earlier finds the record again and repeats these
        // steps.
        QFile::remove(ruta);
    }
}

} // namespace recuperacion
