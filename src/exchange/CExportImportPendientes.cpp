// Sends cut short by a crash: finished, found done or marked by the next
// export and by the start of the main window, and told to the clerk.

#include "CExportImport.h"

#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "CHistoricosCtrl.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "MsgBox.h"
#include "PuestoEnvio.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fila = EnviosEnCurso::Fila;
using Identidad = FicheroEnvioTemporal::Identidad;
using Desenlace = CExportImport::Desenlace;

const QString kCrLf = QStringLiteral("\r\n");
// What the database's own failures name as their source.
const QString kFuenteBD = QStringLiteral("BaseDatos");
// After the logon the database is waited for only this long, in ms: the
// main window must not be held by another workstation's lock.
constexpr int kEsperaAcceso = 500;
// Another process of this machine at work on a send is waited for this long
// before an export tells it, in ms, looking again every kPausaReclamo ms.
constexpr int kEsperaReclamo = 3000;
constexpr int kPausaReclamo = 50;
// How many times the rows are read again when another recovery claimed one
// of them first.
constexpr int kRondasReclamo = 3;

// The recovery's texts.
enum TextoRecuperacion : qint32 {
    TextoTerminado = 11500,
    TextoSinCopia = 11501,
    TextoSinFichero = 11502,
    TextoNaranja = 11503,
    TextoSinMarca = 11504,
    TextoMotivo = 11505,
    TextoCopia = 11506,
    TextoPendiente = 11507,
    TextoOtraVez = 11508,
    TextoElEnvio = 11509,
    TextoDelDia = 11510,
    TextoDeLasRemesas = 11511,
    TextoSinComprobar = 11512,
    TextoQuien = 11513,
    TextoSinExportar = 11514,
    TextoCopiaBD = 11515,
    TextoAnterior = 11516,
    MotivoPudoTenerNombre = 11517,
    MotivoSinConfirmar = 11518,
    MotivoCopiaIlegible = 11519,
    MotivoElegidoCambiado = 11520,
    MotivoOcupado = 11521,
    TextoOtroEquipo = 11524,
    MotivoCopiado = 11550,
    MotivoCambiado = 11551,
    MotivoCarpeta = 11552,
    MotivoTemporal = 11553,
    RazonNoEsta = 11554,
    RazonSinPermiso = 11555,
    TextoApartado = 11556,
    TextoRegistroIlegible = 11557,
    MotivoFaltaEnSuCarpeta = 11571,
    MotivoSinConfirmarNombrado = 11572,
    MotivoOtraMaquina = 11560,
    MotivoTomadoEntretanto = 11561,
    MotivoOtroPuesto = 11540,
    MotivoOtroProceso = 11541,
    TextoSalida = 11592,
    PreguntaSalida = 11593,
    MotivoTerminadoSinConfirmar = 11594,
    MotivoYaSinFichero = 11562,
    MotivoOtraCarpeta = 11569,
    TextoSoloEnBase = 11570,
    TextoCopiaFuera = 11574,
    TextoBDIncierta = 11575,
    TextoHechoEnOtraCopia = 11576,
    TextoDondeVa = 11564,
    TextoOtraCarpetaEnSuSitio = 11565,
    TextoOtraCarpeta = 11566,
    MotivoTomadoAlCompletar = 11568,
};

/// Why a folder or file could not be reached, as the clerk reads it.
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

/// The user who owns `ruta` (or, where it is gone, its folder): the one who
/// may give it its name in a folder where only he may.
QString propietario(const QString& ruta)
{
    struct stat st {};
    if (::lstat(ArchivosEnvio::nativa(ruta).constData(), &st) != 0
        && ::stat(ArchivosEnvio::nativa(QFileInfo(ruta).absolutePath()).constData(), &st) != 0)
        return QString();
    if (const passwd* p = ::getpwuid(st.st_uid))
        return QString::fromLocal8Bit(p->pw_name);
    return QString::number(st.st_uid);
}

/// For a row of an earlier build, which does not know its folders'
/// identities: whether the folder `carpeta`, where the file `escrita` was
/// written and is not found, now lives on another file system than it did
/// then, by a witness: the send's other file `testigo`, written as
/// `testigoEscrito` and still on the device it was written on, while
/// `escrita` was written on another. It catches only an empty mount point
/// on the witness's file system; a row that knows its folders is judged by
/// their identities instead.
bool sinMontar(const QString& carpeta, const Identidad& escrita, const QString& testigo,
               const Identidad& testigoEscrito)
{
    if (!escrita.valida() || !testigoEscrito.valida() || escrita.dispositivo == testigoEscrito.dispositivo)
        return false;
    const Identidad ahora = Identidad::de(testigo);
    const QString real = QFileInfo(carpeta).canonicalFilePath();
    return ahora.valida() && ahora.dispositivo == testigoEscrito.dispositivo && !real.isEmpty()
           && Identidad::de(real).dispositivo == ahora.dispositivo;
}

/// Marks the send of the copy `copia` as having no send file; the reason
/// the mark could not be written, else "".
QString marcarSinEnvio(const QString& copia)
{
    if (copia.isEmpty())
        return QString();
    const QString marca = CHistoricosCtrl::marcaSinEnvio(copia);
    const int fd = ::open(ArchivosEnvio::nativa(marca).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ArchivosEnvio::comoLaBaseDeDatos(fd);
    ::close(fd);
    ArchivosEnvio::sincronizarCarpeta(QFileInfo(marca).absolutePath());
    return QString();
}

/// Copies the history copy `copia` into `f`; false when it cannot be read whole.
bool copiarDe(const QString& copia, FicheroEnvioTemporal& f)
{
    QFile origen(copia);
    if (!origen.open(QIODevice::ReadOnly))
        return false;
    while (!origen.atEnd()) {
        const QByteArray trozo = origen.read(1 << 20);
        if (trozo.isEmpty() && origen.error() != QFileDevice::NoError)
            return false;
        if (f.archivo().write(trozo) != trozo.size())
            FicheroEnvioTemporal::fallar(ENOSPC, f.ruta());
    }
    f.asentar();
    return true;
}

/// `motivo` as the end of a sentence: " Motivo: ….", or "" for none.
QString frasesMotivo(const QString& motivo)
{
    QString m = motivo.trimmed();
    while (m.endsWith(QLatin1Char('.')))
        m.chop(1);
    return m.isEmpty() ? QString() : LoadResString(TextoMotivo).arg(m);
}

/// "el envío del <day> de las remesas <…>", with what is known of it.
QString cualEnvio(const QDate& fecha, const QStringList& remesas)
{
    QString t = LoadResString(TextoElEnvio);
    if (fecha.isValid())
        t += LoadResString(TextoDelDia).arg(fecha.toString(QStringLiteral("dd/MM/yyyy")));
    if (!remesas.isEmpty())
        t += LoadResString(TextoDeLasRemesas).arg(remesas.join(QStringLiteral(", ")));
    return t;
}

/// Where a path that the row of `fila` names is as this run reaches the
/// database (`rutaBD`): where it was while its folder is there; else, for a
/// database since moved or reached by another path (a second mount), the
/// same place relative to the database's folder, where that folder is.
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

/// A folder that the row of `fila` names, as `rutaDesdeEstaBD` finds it.
QString carpetaDesdeEstaBD(const QString& carpeta, const Fila& fila, const QString& rutaBD)
{
    return QFileInfo(rutaDesdeEstaBD(QDir(carpeta).filePath(QStringLiteral("x")), fila, rutaBD)).absolutePath();
}

/// Where the history copy of the send of `fila` is as this run reaches the
/// database: under its name, else still under its temporary name; "" when
/// neither file is there.
QString copiaDondeEsta(const Fila& fila, const QString& rutaBD)
{
    for (const QString& copia : {fila.copia, fila.temporalCopia}) {
        const QString aquiEsta = rutaDesdeEstaBD(copia, fila, rutaBD);
        if (!aquiEsta.isEmpty() && QFileInfo(aquiEsta).isFile())
            return aquiEsta;
    }
    return QString();
}

/// Where the history copy of the send of `fila`, a row of another database,
/// is as this copy of it sees it: the file of its own installation (the
/// same place relative to the database's folder) before the original's.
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

/// Why a folder of the send of `fila` cannot be seen from this run (the
/// folder, and why), "" when each of them can.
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

/// Whether the folder `carpeta` is where the send's files are kept: the
/// one the export wrote in, by its identity as the row `registrada` notes it
/// (a row of an earlier build does not know it), or the one that holds one
/// of the send's files `suyos` now (put back there from a backup). An empty
/// folder in its place is neither.
bool carpetaDelEnvio(const QString& carpeta, const QString& registrada, const QStringList& suyos)
{
    if (carpeta.isEmpty() || ArchivosEnvio::alcanzarCarpeta(carpeta) != 0)
        return false;
    const Identidad escrita = Identidad::leer(registrada);
    if (escrita.valida() && FicheroEnvioTemporal::mismoNacido(Identidad::deCarpeta(carpeta), escrita))
        return true;
    return std::any_of(suyos.cbegin(), suyos.cend(), [&carpeta](const QString& r) {
        return !r.isEmpty() && QFileInfo(r).absolutePath() == carpeta && QFileInfo(r).isFile();
    });
}

/// Marks the send of the row `f`, while its claim is still `reclamado`, as
/// having no send file for `motivo`, and says so as the clerk is told it:
/// its row first, the mark the history list reads and what keeps the send
/// from being written by anyone; then, for a send of this database
/// (`propia`; a copy never leaves anything in the original's folders), a
/// mark file that another copy of the database, or one put back from a
/// backup, finds: beside its history copy, else beside its send file's
/// place, only in a folder known to hold them (carpetaDelEnvio). `copia`
/// is where its history copy is when the caller knows it. None when the row
/// was marked, claimed or finished by another meanwhile; the database's
/// failures are raised.
std::optional<RecuperacionEnvios::SinFichero> marcarEnvio(const Fila& f, const QString& reclamado,
                                                          const QString& motivo, const QString& copia,
                                                          const QString& rutaBD, bool propia)
{
    RecuperacionEnvios::SinFichero s{f.fecha, f.descripciones, motivo, copia, true, {}};
    if (s.copia.isEmpty())
        s.copia = propia ? copiaDondeEsta(f, rutaBD) : copiaDeEstaCopia(f, rutaBD);
    {
        TransaccionBD t;
        if (!EnviosEnCurso::marcar(*gdbDatos, f.token, reclamado, motivo, s.copia))
            return std::nullopt;
        t.commit();
    }
    if (s.copia.isEmpty() || !QFileInfo(s.copia).isFile())
        s.copiaEscrita = rutaDesdeEstaBD(f.copia, f, rutaBD);
    if (!propia)
        return s;
    const QString junto = rutaDesdeEstaBD(f.copia, f, rutaBD);
    const QString temporalCopia = rutaDesdeEstaBD(f.temporalCopia, f, rutaBD);
    const QString envio = rutaDesdeEstaBD(f.temporal, f, rutaBD);
    s.soloEnBase = true;
    if (!junto.isEmpty()
        && carpetaDelEnvio(QFileInfo(junto).absolutePath(), f.idCarpetaCopia, {junto, temporalCopia, s.copia})
        && marcarSinEnvio(junto).isEmpty())
        s.soloEnBase = false;
    else if (!envio.isEmpty() && carpetaDelEnvio(QFileInfo(envio).absolutePath(), f.idCarpeta, {envio})
             && marcarSinEnvio(envio).isEmpty())
        s.soloEnBase = false;
    return s;
}

/// The send folder the export of `fila` wrote in, as this run reaches it.
QString carpetaEscrita(const Fila& fila, const QString& rutaBD)
{
    if (!fila.temporal.isEmpty())
        return QFileInfo(rutaDesdeEstaBD(fila.temporal, fila, rutaBD)).absolutePath();
    return fila.carpeta.isEmpty() ? QString() : carpetaDesdeEstaBD(fila.carpeta, fila, rutaBD);
}

/// What the question that offers to end the send `p` says of the folder
/// `nueva` the new send will be written in: where it is, and whether it is
/// the very folder the send ended was written in. A disk or share not
/// mounted leaves another folder at its place.
QString dondeVa(const RecuperacionEnvios::Pendiente& p, const QString& nueva)
{
    QString t = LoadResString(TextoDondeVa).arg(QDir::toNativeSeparators(nueva));
    if (p.carpeta.isEmpty())
        return t;
    const bool enSuSitio = QDir::cleanPath(QFileInfo(p.carpeta).absoluteFilePath())
                           == QDir::cleanPath(QFileInfo(nueva).absoluteFilePath());
    const Identidad escrita = Identidad::leer(p.idCarpeta);
    // A row of an earlier build does not know its folder: one at its place
    // is taken for it.
    if (escrita.valida() ? FicheroEnvioTemporal::mismoNacido(Identidad::deCarpeta(nueva), escrita) : enSuSitio)
        return t;
    return t + (enSuSitio ? LoadResString(TextoOtraCarpetaEnSuSitio)
                          : LoadResString(TextoOtraCarpeta).arg(QDir::toNativeSeparators(p.carpeta)));
}

/// The day and the remittances of the send whose history row names `copia`,
/// where `fecha` and `ids` lack them.
void delHistorico(const QString& copia, QDate& fecha, QStringList& ids)
{
    try {
        Recordset rs = gdbDatos->consulta(
            QStringLiteral("SELECT H.FechaGeneracion AS fecha, RH.IdRemesa AS remesa FROM Historicos H "
                           "LEFT JOIN Remesas_Historico RH ON RH.IdHistorico = H.IdHistorico "
                           "WHERE H.Descripcion = ? ORDER BY RH.IdRemesa"),
            {ValoresDatos::texto(copia)});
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

/// The records an earlier build of the program kept beside the database for
/// its sends cut short (".<database>.<16 hex>.envio", lines of JSON objects
/// whose values replace those of the lines before): each is told with its
/// day and remittances, its copy is marked where a history row names it, the
/// temporary files it names as this database's go, and the record goes. Its
/// send is never finished.
void leerRegistrosAnteriores(const QString& rutaBD, RecuperacionEnvios& hecho)
{
    const QDir carpeta = QFileInfo(rutaBD).absoluteDir();
    const QRegularExpression forma(QStringLiteral("^\\.%1\\.[0-9a-f]{16}\\.envio$")
                                       .arg(QRegularExpression::escape(QFileInfo(rutaBD).fileName())));
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!forma.match(nombre).hasMatch())
            continue;
        const QString ruta = carpeta.filePath(nombre);
        // One that cannot be read now stays for the next run, and is told.
        QFile f;
        const int fd = ArchivosEnvio::abrir(ruta, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            const int error = fd < 0 ? errno : EIO;
            if (fd >= 0)
                ::close(fd);
            if (error != ENOENT) {
                RecuperacionEnvios::Anterior a;
                a.registro = ruta;
                a.error = razon(error);
                hecho.anteriores << a;
            }
            continue;
        }
        QJsonObject datos;
        for (const QByteArray& linea : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(linea).object();
            for (auto it = o.begin(); it != o.end(); ++it)
                datos.insert(it.key(), it.value());
        }
        f.close();
        const auto texto = [&datos](const char* clave) { return datos.value(QLatin1String(clave)).toString(); };
        if (!datos.value(QStringLiteral("nombrado")).toBool()) {
            RecuperacionEnvios::Anterior a;
            a.fecha = QDate::fromString(texto("fecha"), Qt::ISODate);
            a.copia = texto("copia");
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
                a.remesas << (descripcion.isEmpty() ? id : descripcion);
            }
            // Its copy is marked where the history list would show it.
            try {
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
                if (FicheroEnvioTemporal::esDelEnvio(texto(temporal), Identidad::leer(texto(id)), QString()))
                    QFile::remove(texto(temporal));
        QFile::remove(ruta);
    }
}

/// Shortens the wait for other workstations' locks of the open database
/// while it lives.
class EsperaBreve {
public:
    explicit EsperaBreve(bool breve) : m_antes(gdbDatos->esperaConexion())
    {
        if (breve)
            gdbDatos->fijarEsperaConexion(kEsperaAcceso);
    }
    ~EsperaBreve()
    {
        if (gdbDatos)
            gdbDatos->fijarEsperaConexion(m_antes);
    }
    EsperaBreve(const EsperaBreve&) = delete;
    EsperaBreve& operator=(const EsperaBreve&) = delete;

private:
    int m_antes;
};

/// What the recovery of this run does with a row of the journal.
enum class QueHacer {
    Tomar,  ///< claims it, to finish it (or, the original's row in a copy, to mark it)
    Dejar,  ///< leaves it silently: marked, or this process's own at work
    Avisar, ///< leaves it to whoever holds it, and tells it
};

/// What this run knows of its database and of itself.
struct Vista {
    PuestoEnvio::BaseReconocida base; ///< who the database is
    PuestoEnvio::IdentidadBD fichero; ///< its file as this run reaches it
    QString proceso;                  ///< this process, as claims name it
};

/// Whether the row was written by this database (not by the original of a
/// copy): by the database's id where both have one, else by its files.
bool dePropia(const Fila& fila, const Vista& v)
{
    if (!fila.idBD.isEmpty() && !v.base.id.isEmpty())
        return fila.idBD == v.base.id;
    return PuestoEnvio::IdentidadBD{fila.maquina, fila.identidadBD, fila.rutaBD}.esLaMisma(v.fichero);
}

/// Whether the row was written on this workstation: its machine, or this
/// very database file seen exactly as its writer (or the database's noted
/// place) saw it, its machine's name or id changed since. Another
/// workstation reaching the file through a share sees another device or
/// path.
bool deEstePuesto(const Fila& fila, const Vista& v)
{
    if (fila.maquina == v.fichero.maquina || PuestoEnvio::deEsteArranque(fila.reclamado))
        return true;
    return PuestoEnvio::IdentidadBD{fila.maquina, fila.identidadBD, fila.rutaBD}.mismaVista(v.fichero)
           || (fila.maquina == v.base.lugar.maquina && v.base.lugar.mismaVista(v.fichero));
}

/// Whether the send of `fila` was recorded under an id that the database at
/// `rutaBD` no longer has (its temporary files' names carry it).
bool deOtroId(const Fila& fila, const QString& rutaBD)
{
    const QString id = FicheroEnvioTemporal::idBaseDatosDe(fila.temporal.isEmpty() ? fila.temporalCopia : fila.temporal);
    return !id.isEmpty() && id != PuestoEnvio::idTemporales(rutaBD) && id != PuestoEnvio::idTemporalesAnterior(rutaBD);
}

/// What this run's recovery, at work on the sends `enMarcha`, does with the
/// row `fila`; for a row it tells, why it waits (`motivo`), and whether a
/// process of this machine is at work on it (`enCurso`).
QueHacer queHacerCon(const Fila& fila, const Vista& v, const QSet<QString>& enMarcha, QString& motivo, bool& enCurso)
{
    if (fila.etapa == QLatin1String(EnviosEnCurso::kMarcado))
        return QueHacer::Dejar;
    if (fila.reclamado == v.proceso && enMarcha.contains(fila.token))
        return QueHacer::Dejar;
    // The original's row in a copy: marked here, its files left alone.
    if (!dePropia(fila, v))
        return QueHacer::Tomar;
    // Another workstation's send on this database: that workstation
    // finishes it, and until then this one waits.
    if (!deEstePuesto(fila, v)) {
        // Named as the clerk knows it; a row of an earlier build has only
        // the machine's id.
        motivo = LoadResString(MotivoOtroPuesto).arg(fila.equipo.isEmpty() ? fila.maquina : fila.equipo);
        return QueHacer::Avisar;
    }
    if (fila.reclamado.isEmpty() || fila.reclamado == v.proceso)
        return QueHacer::Tomar;
    // A claim of this workstation is looked up under whatever name it
    // carries; one of another machine cannot be, and is taken as running,
    // though it may have died there for good.
    const QString maquina = PuestoEnvio::maquinaDe(fila.reclamado);
    const bool local = maquina == v.fichero.maquina || maquina == fila.maquina || PuestoEnvio::deEsteArranque(fila.reclamado);
    if (local ? !PuestoEnvio::sigueEnMarchaAqui(fila.reclamado) : !PuestoEnvio::sigueEnMarcha(fila.reclamado))
        return QueHacer::Tomar;
    enCurso = local;
    const QStringList partes = fila.reclamado.split(QLatin1Char(' '));
    motivo = LoadResString(local ? MotivoOtroProceso : MotivoOtraMaquina).arg(partes.value(partes.size() - 2), maquina);
    return QueHacer::Avisar;
}

/// Tells the send of `fila`, whose row was marked (`estado` Marcada) or
/// claimed by another process while this recovery was at work on it, as its
/// row is now: without its send file, or pending for that process.
void contarAjena(const Fila& fila, EnviosEnCurso::Estado estado, const QString& rutaBD, RecuperacionEnvios& hecho)
{
    if (estado == EnviosEnCurso::Estado::Marcada) {
        std::optional<Fila> ahora;
        try {
            ahora = EnviosEnCurso::leer(*gdbDatos, fila.token);
        } catch (const Failure&) {
            // Told with what this run knew of it.
        }
        const Fila& f = ahora ? *ahora : fila;
        hecho.sinFichero << RecuperacionEnvios::SinFichero{.fecha = fila.fecha,
                                                           .remesas = fila.descripciones,
                                                           .motivo = f.motivo,
                                                           .copia = copiaDondeEsta(f, rutaBD),
                                                           .marcado = true};
        return;
    }
    hecho.pendientes << RecuperacionEnvios::Pendiente{.fecha = fila.fecha,
                                                      .remesas = fila.descripciones,
                                                      .motivo = LoadResString(MotivoTomadoAlCompletar),
                                                      .bloqueo = true};
}

} // namespace

bool RecuperacionEnvios::detieneExportacion() const
{
    if (!sinComprobar.isEmpty())
        return true;
    for (const Pendiente& p : pendientes)
        if (p.bloqueo)
            return true;
    return false;
}

QString RecuperacionEnvios::texto(bool alExportar) const
{
    QStringList partes;
    for (const Anterior& a : anteriores) {
        if (!a.registro.isEmpty()) {
            partes << LoadResString(TextoRegistroIlegible).arg(QDir::toNativeSeparators(a.registro), a.error)
                          + LoadResString(TextoOtraVez);
            continue;
        }
        QString t = LoadResString(TextoAnterior).arg(cualEnvio(a.fecha, a.remesas));
        if (a.marcado)
            t += LoadResString(TextoNaranja);
        if (!a.copia.isEmpty() && QFileInfo::exists(a.copia))
            t += LoadResString(TextoCopia).arg(QDir::toNativeSeparators(a.copia));
        partes << t;
    }
    for (const Terminado& t : terminados) {
        const QFileInfo f(t.ruta);
        if (t.otraCopia) {
            partes << LoadResString(TextoHechoEnOtraCopia)
                          .arg(cualEnvio(t.fecha, t.remesas), f.fileName(), QDir::toNativeSeparators(f.absolutePath()));
            continue;
        }
        QString linea = LoadResString(TextoTerminado)
                            .arg(cualEnvio(t.fecha, t.remesas), f.fileName(), QDir::toNativeSeparators(f.absolutePath()));
        if (!t.copiaQueFalta.isEmpty())
            linea += LoadResString(TextoSinCopia).arg(QDir::toNativeSeparators(t.copiaQueFalta));
        if (!t.aviso.isEmpty())
            linea += QLatin1Char(' ') + t.aviso;
        partes << linea;
    }
    for (const SinFichero& s : sinFichero) {
        QString t = LoadResString(TextoSinFichero).arg(cualEnvio(s.fecha, s.remesas));
        if (s.marcado)
            t += LoadResString(TextoNaranja);
        else
            t += LoadResString(TextoSinMarca).arg(s.error);
        t += frasesMotivo(s.motivo);
        if (!s.copia.isEmpty() && QFileInfo::exists(s.copia))
            t += LoadResString(TextoCopia).arg(QDir::toNativeSeparators(s.copia));
        else if (!s.copiaEscrita.isEmpty())
            t += LoadResString(TextoCopiaFuera)
                     .arg(QDir::toNativeSeparators(QFileInfo(s.copiaEscrita).absolutePath()));
        if (s.soloEnBase)
            t += LoadResString(TextoSoloEnBase);
        partes << t;
    }
    for (const DeOtraBase& o : deOtraBase)
        partes << LoadResString(o.otroEquipo ? TextoOtroEquipo : o.incierta ? TextoBDIncierta : TextoCopiaBD)
                          .arg(cualEnvio(o.fecha, o.remesas), QDir::toNativeSeparators(o.baseDatos))
                      + (!o.copia.isEmpty() && QFileInfo::exists(o.copia)
                             ? LoadResString(TextoCopia).arg(QDir::toNativeSeparators(o.copia))
                             : QString());
    // Whether it was recorded may not be known: neither is claimed. Its
    // copy is not pointed at, since a file made from it by hand would be a
    // second send once the send is finished.
    for (const Pendiente& p : pendientes)
        partes << LoadResString(TextoPendiente).arg(cualEnvio(p.fecha, p.remesas)) + frasesMotivo(p.motivo)
                      + (p.quien.isEmpty() ? QString() : LoadResString(TextoQuien).arg(p.quien))
                      + LoadResString(TextoOtraVez) + (p.salida ? LoadResString(TextoSalida) : QString());
    if (!sinComprobar.isEmpty())
        partes << LoadResString(TextoSinComprobar) + frasesMotivo(sinComprobar) + LoadResString(TextoOtraVez);
    if (alExportar && detieneExportacion())
        partes << LoadResString(TextoSinExportar);
    return partes.join(kCrLf + kCrLf);
}

RecuperacionEnvios CExportImport::completarEnviosPendientes(Momento momento)
{
    RecuperacionEnvios hecho;
    if (!gdbDatos)
        return hecho;
    const QString rutaBD = gdbDatos->ruta();
    const EsperaBreve espera(momento == Momento::Acceso);
    // A file another process holds keeps the logon no longer than the
    // database does.
    const ArchivosEnvio::PlazoCerrojo plazoCerrojo(momento == Momento::Acceso ? kEsperaAcceso : -1);
    leerRegistrosAnteriores(rutaBD, hecho);

    Vista v;
    v.fichero = PuestoEnvio::IdentidadBD::de(rutaBD);
    v.proceso = PuestoEnvio::proceso();
    // The rows this recovery takes, claimed at once in a write transaction
    // below: another recovery that read them too finds them claimed. A claim
    // of another process here that is at work on its row is waited for a
    // moment (two exports started together); one that does not end by then
    // is told.
    std::vector<Fila> tomadas;
    QList<RecuperacionEnvios::Pendiente> avisos;
    const QDeadlineTimer plazo(momento == Momento::Acceso ? kEsperaAcceso : kEsperaReclamo);
    bool reconocida = false;
    int rondas = 0;
    for (;;) {
        for (;;) {
            std::vector<Fila> filas;
            try {
                // Who this database is, a move or a copy noted first (once): the
                // rows and the temporary files are told apart by it. A database
                // that never recorded a send is left as it is.
                const bool conDiario = EnviosEnCurso::hayTabla(*gdbDatos);
                if (!reconocida) {
                    v.base = PuestoEnvio::reconocer(*gdbDatos, rutaBD, conDiario);
                    reconocida = true;
                }
                if (conDiario)
                    EnviosEnCurso::crearTabla(*gdbDatos);
                filas = EnviosEnCurso::leer(*gdbDatos);
            } catch (const Failure& f) {
                // Which sends are in progress is unknown: nothing is changed,
                // and the next logon or export tries again.
                hecho.sinComprobar = f.description();
                return hecho;
            }
            tomadas.clear();
            avisos.clear();
            bool esperar = false;
            for (const Fila& f : filas) {
                QString motivo;
                bool enCurso = false;
                switch (queHacerCon(f, v, enMarcha(), motivo, enCurso)) {
                case QueHacer::Tomar:
                    tomadas.push_back(f);
                    break;
                case QueHacer::Avisar:
                    // Another workstation's send, or one a process of another
                    // machine claimed, may never come back: the clerk may end
                    // it, while its claim is still the one told.
                    avisos << RecuperacionEnvios::Pendiente{.fecha = f.fecha,
                                                            .remesas = f.descripciones,
                                                            .motivo = motivo,
                                                            .bloqueo = true,
                                                            .salida = !enCurso,
                                                            .token = f.token,
                                                            .reclamado = f.reclamado,
                                                            .carpeta = carpetaEscrita(f, rutaBD),
                                                            .idCarpeta = f.idCarpeta};
                    esperar = esperar || enCurso;
                    break;
                case QueHacer::Dejar:
                    break;
                }
            }
            if (!esperar || plazo.hasExpired())
                break;
            QThread::msleep(kPausaReclamo);
        }
        if (tomadas.empty())
            break;
        if (alPaso())
            alPaso()("leidas");
        // Another recovery may claim a row between its read and this claim,
        // to finish or mark it: the row is looked at again as it is then,
        // its claim waited for or told as any other, never passed over (a
        // new send written meanwhile could take the name it is to keep).
        bool perdida = false;
        try {
            TransaccionBD t;
            std::vector<Fila> reclamadas;
            for (const Fila& f : tomadas) {
                if (EnviosEnCurso::reclamar(*gdbDatos, f.token, f.reclamado, v.proceso)) {
                    // As it is now: another recovery may have moved it on
                    // since it was read.
                    if (std::optional<Fila> ahora = EnviosEnCurso::leer(*gdbDatos, f.token))
                        reclamadas.push_back(std::move(*ahora));
                } else {
                    perdida = true;
                }
            }
            t.commit();
            tomadas = std::move(reclamadas);
        } catch (const Failure& f) {
            for (const Fila& p : tomadas)
                hecho.pendientes << RecuperacionEnvios::Pendiente{
                    .fecha = p.fecha, .remesas = p.descripciones, .motivo = f.description(), .bloqueo = true};
            tomadas.clear();
            break;
        }
        if (!perdida || ++rondas == kRondasReclamo)
            break;
    }
    hecho.pendientes << avisos;

    for (Fila& f : tomadas) {
        enMarcha().insert(f.token);
        if (alPaso())
            alPaso()("reclamada");
        const bool propia = dePropia(f, v);
        Desenlace d;
        // Ended by a clerk or claimed by another process while this one was
        // at work on it: its row is left as they left it, and told as it is.
        std::optional<EnviosEnCurso::Estado> ajena;
        if (!propia) {
            // Its files are the other database's: nothing of them is named
            // or removed from here. A row of the database this one may be,
            // whose place cannot be looked at, waits with its way out while
            // its folders cannot be seen either: marked now, the clerk could
            // not hear where its history copy is.
            const QString fuera = f.maquina == v.fichero.maquina && PuestoEnvio::lugarIncierto(f.rutaBD)
                                      ? carpetaFuera(f, rutaBD)
                                      : QString();
            if (fuera.isEmpty())
                d.tipo = Desenlace::Tipo::Marcar;
            else
                d = Desenlace::sinAlcance(fuera);
        } else {
            try {
                d = completarEnvio(f, rutaBD);
            } catch (const FilaAjena& a) {
                ajena = a.estado;
            } catch (const FicheroEnvioTemporal::Fallo& fallo) {
                // A right this user lacks is another's to use: the send
                // waits for him, and no send of this run starts before. A
                // folder gone meanwhile is no file that was named. Anything
                // else leaves it without its file.
                if (fallo.error == EPERM || fallo.error == EACCES)
                    d = Desenlace::pendiente(fallo.description(), true, propietario(rutaDesdeEstaBD(f.temporal, f, rutaBD)));
                else if (fallo.error == ENOENT || fallo.error == ENOTDIR)
                    d = Desenlace::sinAlcance(fallo.description());
                else
                    d = Desenlace::marcar(fallo.description());
            } catch (const Failure& fallo) {
                // The database busy meanwhile: left for the next run, whose
                // naming starts again from the same files.
                d = fallo.source() == kFuenteBD ? Desenlace::pendiente(fallo.description(), false)
                                                : Desenlace::marcar(fallo.description());
            }
        }
        // Only what it changed is written, and only while the row is still
        // its own: a mark or a claim made meanwhile stays. A send file named
        // stays named and is told all the same.
        if (!ajena) {
            try {
                TransaccionBD t;
                EnviosEnCurso::Estado estado = EnviosEnCurso::Estado::Suya;
                switch (d.tipo) {
                case Desenlace::Tipo::Hecho:
                case Desenlace::Tipo::Terminado:
                    EnviosEnCurso::quitar(*gdbDatos, f.token, v.proceso);
                    break;
                case Desenlace::Tipo::Marcar:
                    // The name it took or would have taken, kept for no
                    // other send to take; the mark itself below, as every
                    // marking is, while the claim is still this process's.
                    estado = EnviosEnCurso::guardar(*gdbDatos, f, {QStringLiteral("Envio")}, v.proceso);
                    break;
                case Desenlace::Tipo::Pendiente:
                    f.reclamado.clear();
                    estado = EnviosEnCurso::guardar(
                        *gdbDatos, f, {QStringLiteral("Envio"), QStringLiteral("Reclamado")}, v.proceso);
                    break;
                }
                t.commit();
                if (estado == EnviosEnCurso::Estado::Marcada || estado == EnviosEnCurso::Estado::Ajena)
                    ajena = estado;
            } catch (const Failure& fallo) {
                // Its row stays claimed by this process, which takes it again at
                // its next recovery; a send finished is finished all the same.
                if (d.tipo != Desenlace::Tipo::Terminado && d.tipo != Desenlace::Tipo::Hecho)
                    d = Desenlace::pendiente(fallo.description(), false);
            }
        }
        enMarcha().remove(f.token);
        if (ajena) {
            contarAjena(f, *ajena, rutaBD, hecho);
            continue;
        }
        switch (d.tipo) {
        case Desenlace::Tipo::Hecho:
            // Found named under an id this database no longer has: another
            // file that keeps that id (another copy of a backup, the
            // original before it was put back or moved) may have named it,
            // and this clerk would never hear of it.
            if (!d.ruta.isEmpty() && deOtroId(f, rutaBD))
                hecho.terminados << RecuperacionEnvios::Terminado{
                    .ruta = d.ruta,
                    .copiaQueFalta = {},
                    .fecha = f.fecha,
                    .remesas = f.descripciones,
                    .aviso = {},
                    .otraCopia = true};
            break;
        case Desenlace::Tipo::Terminado:
            hecho.terminados << RecuperacionEnvios::Terminado{d.ruta, d.copiaQueFalta, f.fecha, f.descripciones,
                                                               d.motivo};
            break;
        case Desenlace::Tipo::Pendiente:
            hecho.pendientes << RecuperacionEnvios::Pendiente{.fecha = f.fecha,
                                                              .remesas = f.descripciones,
                                                              .motivo = d.motivo,
                                                              .quien = d.quien,
                                                              .bloqueo = d.detiene,
                                                              .salida = d.salida,
                                                              .token = f.token,
                                                              .carpeta = carpetaEscrita(f, rutaBD),
                                                              .idCarpeta = f.idCarpeta};
            break;
        case Desenlace::Tipo::Marcar: {
            std::optional<RecuperacionEnvios::SinFichero> s;
            try {
                s = marcarEnvio(f, v.proceso, d.motivo, d.copia, rutaBD, propia);
            } catch (const Failure& fallo) {
                // Its row stays claimed by this process, which takes it
                // again at its next recovery.
                hecho.pendientes << RecuperacionEnvios::Pendiente{
                    .fecha = f.fecha, .remesas = f.descripciones, .motivo = fallo.description()};
                break;
            }
            if (!s) {
                // Ended by a clerk or claimed by another process meanwhile:
                // told as it is now. One finished elsewhere is gone.
                EnviosEnCurso::Estado estado = EnviosEnCurso::Estado::Ausente;
                try {
                    estado = EnviosEnCurso::estado(*gdbDatos, f.token, v.proceso);
                } catch (const Failure&) {
                    // Unknown now: the next recovery sees it.
                }
                if (estado == EnviosEnCurso::Estado::Marcada || estado == EnviosEnCurso::Estado::Ajena)
                    contarAjena(f, estado, rutaBD, hecho);
                break;
            }
            if (!propia) {
                hecho.deOtraBase << RecuperacionEnvios::DeOtraBase{
                    f.fecha, f.descripciones, f.rutaBD, f.maquina != v.fichero.maquina, s->copia,
                    f.maquina == v.fichero.maquina && PuestoEnvio::lugarIncierto(f.rutaBD)};
                break;
            }
            hecho.sinFichero << *s;
            break;
        }
        }
    }

    // The temporary files this database made that no send in progress
    // names: an export killed before its commit left them.
    // Those an earlier build named after the file go too: a copy's file is
    // another, so its names never reach the original's.
    QStringList ids{PuestoEnvio::idTemporales(rutaBD)};
    if (!ids.contains(PuestoEnvio::idTemporalesAnterior(rutaBD)))
        ids << PuestoEnvio::idTemporalesAnterior(rutaBD);
    const auto reservados = [&rutaBD] {
        FicheroEnvioTemporal::Reservados r;
        for (const Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            // A marked send's history copy left under its temporary name is
            // all that is left of its bytes: kept wherever the history list
            // finds it, the history folder moved too.
            if (f.etapa == QLatin1String(EnviosEnCurso::kMarcado)) {
                r.rutas << f.temporalCopia << rutaDesdeEstaBD(f.temporalCopia, f, rutaBD);
                if (!f.temporalCopia.isEmpty() && !gstrDirHistorico.trimmed().isEmpty())
                    r.rutas << QDir(gstrDirHistorico).filePath(QFileInfo(f.temporalCopia).fileName());
                r.identidades << Identidad::leer(f.copiaId);
                continue;
            }
            for (const auto& [ruta, identidad] : {std::pair{f.temporal, f.temporalId}, {f.temporalCopia, f.copiaId}}) {
                r.rutas << ruta << rutaDesdeEstaBD(ruta, f, rutaBD);
                r.identidades << Identidad::leer(identidad);
            }
        }
        return r;
    };
    for (const QString& carpeta : {gstrDirExportacion, gstrDirHistorico})
        if (!carpeta.trimmed().isEmpty() && QFileInfo(carpeta).isDir())
            for (const QString& id : std::as_const(ids))
                FicheroEnvioTemporal::limpiarRestos(carpeta, id, reservados);
    // Those its own rows name under the id it had before it took its own
    // (put back from a backup, moved to another file system): no other
    // database's clean-up takes them.
    QStringList suyos;
    try {
        for (const Fila& f : EnviosEnCurso::leer(*gdbDatos))
            if (dePropia(f, v))
                for (const QString& ruta : {f.temporal, f.temporalCopia})
                    suyos << ruta << rutaDesdeEstaBD(ruta, f, rutaBD);
    } catch (const Failure&) {
        // Unknown now: the next recovery sees them.
        suyos.clear();
    }
    FicheroEnvioTemporal::quitarRestos(suyos, reservados);
    return hecho;
}

bool CExportImport::completarEnviosPendientesYAvisar(QWidget* ventana, Momento momento, const QString& carpetaNueva)
{
    RecuperacionEnvios hecho = completarEnviosPendientes(momento);
    if (hecho.vacia())
        return true;
    const bool todoHecho = hecho.sinFichero.isEmpty() && hecho.pendientes.isEmpty() && hecho.deOtraBase.isEmpty()
                           && hecho.anteriores.isEmpty() && hecho.sinComprobar.isEmpty();
    // At an export a send with a way out is asked about next: that no new
    // send is made is told once the answers are known.
    const bool preguntar = momento == Momento::Exportacion
                           && std::any_of(hecho.pendientes.cbegin(), hecho.pendientes.cend(),
                                          [](const RecuperacionEnvios::Pendiente& p) { return p.salida; });
    MsgBox::Show(hecho.texto(momento == Momento::Exportacion && !preguntar),
                 todoHecho ? vb::vbInformation : vb::vbExclamation, MsgBox::tituloAplicacion(), ventana);
    if (!preguntar)
        return !hecho.detieneExportacion();
    RecuperacionEnvios terminados;
    QList<RecuperacionEnvios::Pendiente> quedan;
    // Those another process took while he was asked: he hears they were
    // not ended.
    RecuperacionEnvios noTerminados;
    for (const RecuperacionEnvios::Pendiente& p : std::as_const(hecho.pendientes)) {
        if (p.salida
            && MsgBox::Show(LoadResString(PreguntaSalida).arg(cualEnvio(p.fecha, p.remesas))
                                + (carpetaNueva.isEmpty() ? QString() : dondeVa(p, carpetaNueva)),
                            vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, MsgBox::tituloAplicacion(), ventana)
                   == vb::vbYes) {
            try {
                if (std::optional<RecuperacionEnvios::SinFichero> s = terminarSinConfirmar(p)) {
                    terminados.sinFichero << *s;
                    continue;
                }
                // Finished or marked elsewhere while he was asked: it holds
                // nothing back any more; one a process took still does.
                const std::optional<Fila> ahora = EnviosEnCurso::leer(*gdbDatos, p.token);
                if (!ahora || ahora->etapa == QLatin1String(EnviosEnCurso::kMarcado))
                    continue;
                RecuperacionEnvios::Pendiente tomado = p;
                tomado.motivo = LoadResString(MotivoTomadoEntretanto);
                tomado.salida = false;
                noTerminados.pendientes << tomado;
                quedan << tomado;
                continue;
            } catch (const Failure& f) {
                // Left as it was: told again at the next logon or export.
                quedan << RecuperacionEnvios::Pendiente{
                    .fecha = p.fecha, .remesas = p.remesas, .motivo = f.description(), .bloqueo = true};
                continue;
            }
        }
        quedan << p;
    }
    hecho.pendientes = quedan;
    const bool detiene = hecho.detieneExportacion();
    terminados.pendientes = noTerminados.pendientes;
    if (!terminados.vacia())
        MsgBox::Show(terminados.texto() + (detiene ? kCrLf + kCrLf + LoadResString(TextoSinExportar) : QString()),
                     vb::vbExclamation, MsgBox::tituloAplicacion(), ventana);
    return !detiene;
}

std::optional<RecuperacionEnvios::SinFichero>
CExportImport::terminarSinConfirmar(const RecuperacionEnvios::Pendiente& p)
{
    const QString rutaBD = gdbDatos->ruta();
    const std::optional<Fila> f = EnviosEnCurso::leer(*gdbDatos, p.token);
    // Finished, marked or taken by another process meanwhile: not this
    // clerk's to end any more. The claim he was told of may be a dead one's
    // of another machine.
    if (!f || f->etapa == QLatin1String(EnviosEnCurso::kMarcado))
        return std::nullopt;
    // A row of the database this one is a copy of, or may be, leaves
    // nothing in that database's folders.
    Vista v;
    v.fichero = PuestoEnvio::IdentidadBD::de(rutaBD);
    if (const std::optional<EnviosEnCurso::Lugar> lugar = EnviosEnCurso::lugar(*gdbDatos))
        v.base.id = lugar->id;
    return marcarEnvio(*f, p.reclamado, LoadResString(MotivoTerminadoSinConfirmar), QString(), rutaBD,
                       dePropia(*f, v));
}

/// The steps that finish, find done or mark one send of this database
/// (CExportImport::completarEnvio). A file is taken for the send's own only
/// when it is the very file its export wrote with the bytes its row marked:
/// a copy or a file put back from a backup is never named.
class RecuperacionDeEnvio {
public:
    RecuperacionDeEnvio(Fila& fila, const QString& rutaBD)
        : f(fila),
          m_rutaBD(rutaBD),
          m_idEnvio(Identidad::leer(fila.temporalId)),
          m_idCopia(Identidad::leer(fila.copiaId)),
          m_temporal(rutaDesdeEstaBD(fila.temporal, fila, rutaBD)),
          m_temporalCopia(rutaDesdeEstaBD(fila.temporalCopia, fila, rutaBD)),
          m_copia(rutaDesdeEstaBD(fila.copia, fila, rutaBD)),
          m_carpeta(carpetaDesdeEstaBD(fila.carpeta, fila, rutaBD)),
          m_carpetaCopia(carpetaDesdeEstaBD(fila.carpetaCopia, fila, rutaBD))
    {
    }

    Desenlace desenlace()
    {
        // The clerk was told that it has no send file: its row is back as it
        // was before (a database put back from a backup, or another copy of
        // one), and it is marked again. Its history copy stays where he was
        // told it is, under its temporary name if so.
        if (CHistoricosCtrl::sinFicheroEnvio(f.copia) || CHistoricosCtrl::sinFicheroEnvio(m_copia)
            || (!m_temporal.isEmpty() && QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(m_temporal))))
            return Desenlace::marcar(LoadResString(MotivoYaSinFichero), copiaDondeEsta(f, m_rutaBD));
        if (std::optional<Desenlace> d = carpetaSinAlcance())
            return *d;
        m_copiaTemporal = FicheroEnvioTemporal::adoptar(m_temporalCopia, m_idCopia, f.huella);
        if (std::optional<Desenlace> d = sinTomar(m_copiaTemporal, m_temporalCopia))
            return *d;
        m_envio = FicheroEnvioTemporal::adoptar(m_temporal, m_idEnvio, f.huella);
        if (std::optional<Desenlace> d = sinTomar(m_envio, m_temporal))
            return *d;
        // Cut between a hard link and the temporary name's removal: the copy
        // has its name.
        if (m_copiaTemporal.fichero && suyo(m_copia, m_copiaTemporal.fichero->identidad(), QString())) {
            QFile::remove(m_copiaTemporal.fichero->ruta());
            m_copiaTemporal.fichero.reset();
        }
        if (f.etapa == QLatin1String(EnviosEnCurso::kEnlace))
            return acabarEnlace();
        if (f.elegido && !m_envio.fichero)
            if (std::optional<Desenlace> d = acabarSustitucion())
                return *d;
        switch (m_envio.hallazgo) {
        case Hallazgo::Propio:
            return nombrar();
        case Hallazgo::Ausente:
            return sinTemporal();
        default:
            // Never named: it may be the send's file as a backup kept it,
            // while the file its export wrote was named and taken away.
            nombrarCopia();
            return marcar(motivoAjeno(m_envio.hallazgo));
        }
    }

private:
    using Hallazgo = FicheroEnvioTemporal::Hallazgo;

    static bool suyo(const QString& ruta, const Identidad& identidad, const QString& huella)
    {
        return FicheroEnvioTemporal::examinar(ruta, identidad, huella) == Hallazgo::Propio;
    }
    static QString motivoAjeno(Hallazgo h)
    {
        return LoadResString(h == Hallazgo::Cambiado ? MotivoCambiado : MotivoCopiado);
    }
    Desenlace marcar(const QString& motivo)
    {
        conservarCopia();
        // Its copy nowhere, in a history folder that is not the one its
        // export wrote in (not mounted, made again): no mark goes there, and
        // the send waits for the folder, to be marked beside its copy.
        if (m_copiaNombrada.isEmpty() && !QFileInfo::exists(m_copia) && !QFileInfo::exists(m_temporalCopia))
            if (std::optional<Desenlace> d = otraCarpeta(m_copia, f.idCarpetaCopia))
                return *d;
        return Desenlace::marcar(motivo, m_copiaNombrada);
    }

    /// The history copy of a send marked is what is left of its bytes:
    /// one still under its temporary name, its own or put back from a
    /// backup, takes its name where no file has it, else stays where it is;
    /// either way the clerk hears where.
    void conservarCopia()
    {
        if (m_copiaNombrada.isEmpty())
            nombrarCopia();
        if (!m_copiaNombrada.isEmpty()
            || (m_copiaTemporal.hallazgo != Hallazgo::Copiado && m_copiaTemporal.hallazgo != Hallazgo::Cambiado))
            return;
        CExportImport::CerrojoFila cerrojo(f);
        if (::renameat2(AT_FDCWD, ArchivosEnvio::nativa(m_temporalCopia).constData(), AT_FDCWD,
                        ArchivosEnvio::nativa(m_copia).constData(), RENAME_NOREPLACE)
            == 0) {
            ArchivosEnvio::sincronizarCarpeta(QFileInfo(m_copia).absolutePath());
            m_copiaNombrada = m_copia;
        } else if (QFileInfo::exists(m_temporalCopia)) {
            m_copiaNombrada = m_temporalCopia;
        }
    }

    /// A folder of its files that this run cannot reach (missing, not
    /// mounted, not to be searched): nothing there can be told named or not.
    std::optional<Desenlace> carpetaSinAlcance() const
    {
        QStringList vistas;
        for (const QString& ruta : {m_temporal, m_temporalCopia, m_copia}) {
            if (ruta.isEmpty())
                continue;
            const QString carpeta = QFileInfo(ruta).absolutePath();
            if (vistas.contains(carpeta))
                continue;
            vistas << carpeta;
            if (const int error = ArchivosEnvio::alcanzarCarpeta(carpeta))
                return Desenlace::sinAlcance(
                    LoadResString(MotivoCarpeta).arg(QDir::toNativeSeparators(carpeta), razon(error)));
        }
        return std::nullopt;
    }
    /// For a row of an earlier build: the folder of the temporary file
    /// `ruta`, written as `escrita` and not found, gone since it was looked
    /// at or left empty where it was mounted (sinMontar, by the witness
    /// `testigo` written as `testigoEscrito`): nothing there can be told
    /// named or not.
    static std::optional<Desenlace> desmontada(const QString& ruta, const Identidad& escrita, const QString& testigo,
                                               const Identidad& testigoEscrito)
    {
        if (ruta.isEmpty())
            return std::nullopt;
        const QString carpeta = QFileInfo(ruta).absolutePath();
        int error = ArchivosEnvio::alcanzarCarpeta(carpeta);
        if (!error && !testigo.isEmpty() && sinMontar(carpeta, escrita, testigo, testigoEscrito))
            error = ENOENT;
        if (!error)
            return std::nullopt;
        return Desenlace::sinAlcance(
            LoadResString(MotivoCarpeta).arg(QDir::toNativeSeparators(carpeta), razon(error)));
    }
    /// A temporary file that is there and cannot be had now.
    static std::optional<Desenlace> sinTomar(const FicheroEnvioTemporal::Adopcion& a, const QString& ruta)
    {
        if (a.hallazgo == Hallazgo::Ocupado)
            return Desenlace::pendiente(LoadResString(MotivoOcupado), true);
        if (a.hallazgo == Hallazgo::Inaccesible)
            return Desenlace::pendiente(
                LoadResString(MotivoTemporal).arg(QDir::toNativeSeparators(ruta), razon(a.error)), true);
        return std::nullopt;
    }

    /// Gives the copy its name when it is still under its temporary one;
    /// notes where it is named.
    void nombrarCopia()
    {
        if (m_copiaTemporal.fichero)
            m_copiaNombrada = CExportImport::nombrarCopia(*m_copiaTemporal.fichero, f, m_carpetaCopia);
        else if (suyo(m_copia, m_idCopia, f.huella))
            m_copiaNombrada = m_copia;
    }

    /// Its own temporary file: the copy takes its name, then the send file.
    Desenlace nombrar()
    {
        nombrarCopia();
        if (m_copiaNombrada.isEmpty() && m_copiaTemporal.hallazgo == Hallazgo::Ausente
            && !QFileInfo::exists(m_copia)) {
            if (std::optional<Desenlace> d = otraCarpeta(m_temporalCopia, f.idCarpetaCopia))
                return *d;
            if (std::optional<Desenlace> d = desmontada(m_temporalCopia, m_idCopia, m_envio.fichero->ruta(), m_idEnvio))
                return *d;
        }
        FicheroEnvioTemporal& envio = *m_envio.fichero;
        const QString destino = CExportImport::nombrarEnvio(envio, f, m_carpeta);
        if (destino.isEmpty()) {
            QFile::remove(envio.ruta());
            return marcar(LoadResString(MotivoElegidoCambiado).arg(QDir::toNativeSeparators(f.envio)));
        }
        // A copy put back from a backup is still its copy for the clerk.
        const bool sinCopia = m_copiaNombrada.isEmpty() && !QFileInfo::exists(m_copia);
        Desenlace d = Desenlace::terminado(destino, m_copiaNombrada, sinCopia ? m_copia : QString());
        if (!envio.apartado().isEmpty())
            d.motivo = LoadResString(TextoApartado)
                           .arg(QDir::toNativeSeparators(destino), QDir::toNativeSeparators(envio.apartado()));
        return d;
    }

    /// No temporary send file. The copy takes its name before the send file:
    /// with the copy still temporary the send file had none, and it is made
    /// again from the copy the export wrote, only into the very folder it
    /// wrote in. Otherwise the send file may have had its name: it is done
    /// only where its own file is found (ausente).
    Desenlace sinTemporal()
    {
        if (m_copiaTemporal.fichero) {
            if (std::optional<Desenlace> d = otraCarpeta(m_temporal, f.idCarpeta))
                return *d;
            FicheroEnvioTemporal& copia = *m_copiaTemporal.fichero;
            auto envio = std::make_unique<FicheroEnvioTemporal>(QDir(m_carpeta).filePath(f.raiz + f.extension),
                                                                 PuestoEnvio::idTemporales(m_rutaBD));
            // The folder may have been replaced since it was checked: the
            // new file is in the very folder its export wrote in only while
            // the folder at that path is that one and holds it under its
            // name. The naming then finds it only there.
            if (std::optional<Desenlace> d = otraCarpeta(envio->ruta(), f.idCarpeta))
                return *d;
            if (!ArchivosEnvio::mismoFichero(envio->archivo().handle(), envio->ruta()))
                return Desenlace::sinAlcance(
                    LoadResString(MotivoOtraCarpeta).arg(QDir::toNativeSeparators(m_carpeta)));
            if (!copiarDe(copia.ruta(), *envio))
                return marcar(LoadResString(MotivoCopiaIlegible));
            // Noted before the copy takes its name: a run after that finds
            // this file, never a send file to be made again.
            f.temporal = envio->ruta();
            f.temporalId = envio->identidad().texto();
            CExportImport::guardarFila(f, {QStringLiteral("Temporal"), QStringLiteral("TemporalId")});
            envio->conservar();
            m_envio.fichero = std::move(envio);
            m_envio.hallazgo = Hallazgo::Propio;
            return nombrar();
        }
        nombrarCopia();
        return ausente();
    }

    /// Neither its temporary send file nor, at the name a naming in two
    /// steps gave it, its own file. Done where its own file is in its
    /// folder under a name; a file there with its bytes that is not the one
    /// it wrote cannot be confirmed; a folder that is not the one it wrote
    /// in says nothing, and the send waits. Missing from its very folder, it
    /// may have reached the bank or not: marked.
    Desenlace ausente()
    {
        const QString carpeta = QFileInfo(m_temporal).absolutePath();
        bool conSusBytes = false;
        if (const QString suya = enSuCarpeta(carpeta, conSusBytes); !suya.isEmpty()) {
            if (m_copiaNombrada.isEmpty())
                if (std::optional<Desenlace> d = otraCarpeta(m_temporalCopia, f.idCarpetaCopia))
                    return *d;
            return Desenlace::yaNombrado(suya);
        }
        if (conSusBytes)
            return marcar(LoadResString(MotivoSinConfirmarNombrado));
        if (std::optional<Desenlace> d = otraCarpeta(m_temporal, f.idCarpeta))
            return *d;
        if (m_copiaNombrada.isEmpty()) {
            if (std::optional<Desenlace> d = otraCarpeta(m_temporalCopia, f.idCarpetaCopia))
                return *d;
            return marcar(LoadResString(MotivoSinConfirmar));
        }
        // A row of an earlier build does not know its folders: the send
        // file is taken for named unless its folder was left unmounted.
        if (!Identidad::leer(f.idCarpeta).valida()) {
            if (std::optional<Desenlace> d = desmontada(m_temporal, m_idEnvio, m_copiaNombrada, m_idCopia))
                return *d;
            return Desenlace::yaNombrado();
        }
        return marcar(LoadResString(MotivoFaltaEnSuCarpeta).arg(QDir::toNativeSeparators(carpeta)));
    }

    /// The send's own file under a name of the folder `carpeta`; "" for
    /// none, `conSusBytes` telling whether another file there holds its
    /// bytes. Only files of the send's size are read; its history copy,
    /// which holds them too, is not one.
    QString enSuCarpeta(const QString& carpeta, bool& conSusBytes) const
    {
        const QStringList partes = f.huella.split(QLatin1Char(':'));
        const qint64 tamano = (partes.value(0) == QLatin1String("entero") ? partes.value(1) : partes.value(0)).toLongLong();
        const QDir dir(carpeta);
        for (const QString& nombre : dir.entryList(QDir::Files | QDir::System, QDir::Name)) {
            const QString ruta = dir.filePath(nombre);
            const QFileInfo info(ruta);
            if (info.isSymLink() || info.size() != tamano || ruta == m_copia || ruta == m_copiaNombrada)
                continue;
            if (suyo(ruta, m_idEnvio, f.huella))
                return ruta;
            if (!f.huella.isEmpty() && FicheroEnvioTemporal::huella(ruta) == f.huella)
                conSusBytes = true;
        }
        return QString();
    }

    /// The folder of `ruta`, where its export wrote in the folder of
    /// identity `registrada` (its row's; "" for a row of an earlier build):
    /// pending with its way out, naming it, when it is not that folder now (an
    /// empty mount point, a folder made again, another file system) or cannot
    /// be looked at.
    static std::optional<Desenlace> otraCarpeta(const QString& ruta, const QString& registrada)
    {
        const Identidad escrita = Identidad::leer(registrada);
        if (ruta.isEmpty() || !escrita.valida())
            return std::nullopt;
        const QString carpeta = QFileInfo(ruta).absolutePath();
        // Either way the folder may never come back: the clerk may end it.
        if (const int error = ArchivosEnvio::alcanzarCarpeta(carpeta))
            return Desenlace::sinAlcance(
                LoadResString(MotivoCarpeta).arg(QDir::toNativeSeparators(carpeta), razon(error)));
        if (FicheroEnvioTemporal::mismoNacido(Identidad::deCarpeta(carpeta), escrita))
            return std::nullopt;
        // The folder it wrote in is not there, or not mounted there.
        return Desenlace::sinAlcance(LoadResString(MotivoOtraCarpeta).arg(QDir::toNativeSeparators(carpeta)));
    }

    /// A naming in two steps was under way: the link, then the temporary
    /// name's removal.
    Desenlace acabarEnlace()
    {
        nombrarCopia();
        // Its row read again under the write lock, held while its temporary
        // name goes: ended or claimed elsewhere, it is theirs as it is.
        CExportImport::CerrojoFila cerrojo(f);
        const QString nombrado = rutaDesdeEstaBD(f.envio, f, m_rutaBD);
        if (suyo(nombrado, m_idEnvio, f.huella)) {
            if (m_envio.fichero)
                QFile::remove(m_envio.fichero->ruta());
            return Desenlace::yaNombrado(nombrado);
        }
        switch (m_envio.hallazgo) {
        case Hallazgo::Ausente:
            cerrojo.soltar();
            return ausente();
        case Hallazgo::Propio:
            // It may have had its name and been taken away since: made
            // again it would be a second send.
            QFile::remove(m_envio.fichero->ruta());
            cerrojo.soltar();
            return marcar(LoadResString(MotivoPudoTenerNombre));
        default:
            cerrojo.soltar();
            return marcar(motivoAjeno(m_envio.hallazgo));
        }
    }

    /// Cut while it replaced the clerk's own file, the send file not under
    /// its temporary name: it had the name when it is there, or when the
    /// file he agreed to replace came out of it; what came out is checked.
    std::optional<Desenlace> acabarSustitucion()
    {
        const QString elegido = QDir(m_carpeta).filePath(f.raiz + f.extension);
        // Its row read again under the write lock, held while what came out
        // of his name goes or gets it back: ended or claimed elsewhere, it
        // is theirs as it is.
        CExportImport::CerrojoFila cerrojo(f);
        if (suyo(elegido, m_idEnvio, f.huella)) {
            // A copy of the send under the temporary name (put back from a
            // backup) never goes out under his name in its place.
            if (m_envio.hallazgo != Hallazgo::Ausente && FicheroEnvioTemporal::huella(m_temporal) == f.huella)
                return Desenlace::yaNombrado(elegido);
            if (FicheroEnvioTemporal::acabarSustitucion(m_temporal, elegido, f.sustituible))
                return Desenlace::yaNombrado(elegido);
            // Another file had come out: it has its name back, this send none.
            if (suyo(m_temporal, m_idEnvio, f.huella))
                QFile::remove(m_temporal);
            cerrojo.soltar();
            nombrarCopia();
            return marcar(LoadResString(MotivoElegidoCambiado).arg(QDir::toNativeSeparators(elegido)));
        }
        // The clerk took the send file from his name: the file he agreed to
        // replace, under the temporary name, proves the exchange happened.
        // Not found there, it is not told as found.
        if (!f.sustituible.isEmpty() && FicheroEnvioTemporal::firma(m_temporal) == f.sustituible
            && FicheroEnvioTemporal::acabarSustitucion(m_temporal, elegido, f.sustituible))
            return Desenlace::yaNombrado();
        return std::nullopt;
    }

    Fila& f;
    const QString m_rutaBD;
    const Identidad m_idEnvio;
    const Identidad m_idCopia;
    const QString m_temporal;
    const QString m_temporalCopia;
    const QString m_copia;
    const QString m_carpeta;
    const QString m_carpetaCopia;
    FicheroEnvioTemporal::Adopcion m_envio;
    FicheroEnvioTemporal::Adopcion m_copiaTemporal;
    QString m_copiaNombrada;
};

CExportImport::Desenlace CExportImport::completarEnvio(Fila& f, const QString& rutaBD)
{
    return RecuperacionDeEnvio(f, rutaBD).desenlace();
}
