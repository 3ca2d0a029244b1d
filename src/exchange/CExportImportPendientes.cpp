// Sends cut short by a crash: finished or taken back by the next export and
// by the start of the main window, and told to the clerk.

#include "CExportImport.h"

#include "ArchivosEnvio.h"
#include "CHistoricosCtrl.h"
#include "EnvioPendiente.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "MsgBox.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;
using P = EnvioPendiente;

const QString kCrLf = QStringLiteral("\r\n");
// What the database's own failures name as their source.
const QString kFuenteBD = QStringLiteral("BaseDatos");
// Why a send whose naming had begun is not named again.
const QString kPudoTenerNombre = QStringLiteral("el fichero de envío pudo llegar a tener su nombre y retirarse "
                                                "después; hacerlo de nuevo sería un segundo envío");

bool esPropio(const QString& ruta, const Identidad& identidad)
{
    return !ruta.isEmpty() && identidad.valida() && Identidad::de(ruta) == identidad;
}

/// Whether `ruta` is a file of the send `p`: the file `identidad`, or, copied
/// or restored since, one with the send's contents.
bool esSuyo(const EnvioPendiente& p, const QString& ruta, const Identidad& identidad)
{
    if (ruta.isEmpty() || esPropio(ruta, identidad))
        return !ruta.isEmpty();
    const QString huella = p.texto(P::kHuella);
    return !huella.isEmpty() && !QFileInfo(ruta).isSymLink() && FicheroEnvioTemporal::huella(ruta) == huella;
}

/// Removes `ruta` when it is a file of the send `p`.
void quitarSiSuyo(const EnvioPendiente& p, const QString& ruta, const Identidad& identidad)
{
    if (esSuyo(p, ruta, identidad))
        QFile::remove(ruta);
}

/// Marks the send of the copy `copia` as having no send file (or takes the
/// mark away); the reason the mark could not be written, else "".
QString marcarSinEnvio(const QString& copia, bool sinEnvio)
{
    if (copia.isEmpty())
        return QString();
    const QString marca = CHistoricosCtrl::marcaSinEnvio(copia);
    if (!sinEnvio) {
        QFile::remove(marca);
        return QString();
    }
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

/// Whether the send of the record committed its history rows, read from
/// what only its own transaction wrote: the row it noted before its commit,
/// named after its copy and linked to its remittances. Neither a file's
/// identity nor the order of ids says it. Fills `aviso` with the send's day
/// and its remittances that the row names. Raised when the database cannot
/// be read.
CExportImport::Registro leerRegistro(const EnvioPendiente& p, RecuperacionEnvios::SinFichero& aviso)
{
    using R = CExportImport::Registro;
    aviso.fecha = QDate::fromString(p.texto(P::kFecha), Qt::ISODate);
    const QString copia = p.texto(P::kCopia);
    // An earlier version noted neither its remittances nor its row: a row
    // that names its copy may be its own.
    const bool anterior = !p.datos().contains(QLatin1String(P::kRemesas));
    const QJsonValue anotada = p.datos().value(QLatin1String(P::kHistorico));
    if (copia.isEmpty() || (!anterior && anotada.isUndefined()))
        return R::No;
    QSet<qint64> propias;
    for (const QString& id : p.texto(P::kRemesas).split(QLatin1Char(','), Qt::SkipEmptyParts))
        propias.insert(id.toLongLong());
    Recordset filas = gdbDatos->consulta(QStringLiteral("SELECT IdHistorico, FechaGeneracion FROM Historicos "
                                                        "WHERE Descripcion = ? COLLATE BINARY ORDER BY IdHistorico"),
                                         {ValoresDatos::texto(copia)});
    for (; !filas.isNull() && !filas.Eof(); filas.MoveNext()) {
        const qint64 id = filas.value(0).toLongLong();
        if (!anterior && anotada.toInteger() != id)
            continue;
        Recordset enlaces = gdbDatos->consulta(
            QStringLiteral("SELECT RH.IdRemesa, R.Descripcion FROM Remesas_Historico RH LEFT JOIN Remesas R "
                           "ON R.IdRemesa = RH.IdRemesa WHERE RH.IdHistorico = ? ORDER BY RH.IdRemesa"),
            {id});
        QStringList remesas;
        for (; !enlaces.isNull() && !enlaces.Eof(); enlaces.MoveNext()) {
            const qint64 remesa = enlaces.value(0).toLongLong();
            const QString d = enlaces.value(1).toString();
            if (anterior || propias.contains(remesa))
                remesas << (d.isEmpty() ? QString::number(remesa) : d);
        }
        if (remesas.isEmpty())
            continue;
        aviso.remesas = remesas;
        if (!aviso.fecha.isValid())
            aviso.fecha = ValoresDatos::fechaDeBD(filas.value(1));
        return anterior ? R::Dudoso : R::Si;
    }
    return R::No;
}

/// The send recorded without its send file is marked and told; nothing of
/// it is written afterwards.
void marcar(EnvioPendiente& p, const RecuperacionEnvios::SinFichero& aviso, const QString& motivo,
            RecuperacionEnvios& hecho)
{
    RecuperacionEnvios::SinFichero s = aviso;
    s.motivo = motivo;
    s.copia = p.texto(P::kCopia);
    s.error = marcarSinEnvio(p.texto(P::kCopia), true);
    // The list looks for the mark by the path its row stores.
    if (s.error.isEmpty() && ValoresDatos::texto(s.copia) != s.copia)
        s.error = QStringLiteral("la lista busca la copia por la ruta que guarda, con «/» en lugar de «|»");
    s.marcado = s.error.isEmpty();
    hecho.sinFichero << s;
    p.terminar();
}

/// `motivo` as the end of a sentence: " Motivo: ….", or "" for none.
QString frasesMotivo(const QString& motivo)
{
    QString m = motivo.trimmed();
    while (m.endsWith(QLatin1Char('.')))
        m.chop(1);
    return m.isEmpty() ? QString() : QStringLiteral(" Motivo: %1.").arg(m);
}

/// "el envío del <day> de las remesas <…>", with what is known of it.
QString cualEnvio(const QDate& fecha, const QStringList& remesas)
{
    QString t = QStringLiteral("el envío");
    if (fecha.isValid())
        t += QStringLiteral(" del %1").arg(fecha.toString(QStringLiteral("dd/MM/yyyy")));
    if (!remesas.isEmpty())
        t += QStringLiteral(" de las remesas %1").arg(remesas.join(QStringLiteral(", ")));
    return t;
}

} // namespace

QString RecuperacionEnvios::texto() const
{
    QStringList partes;
    for (const QString& ruta : terminados) {
        const QFileInfo f(ruta);
        partes << QStringLiteral("Se completó un envío que había quedado interrumpido: el fichero de envío %1 "
                                 "está en la carpeta %2.")
                      .arg(f.fileName(), QDir::toNativeSeparators(f.absolutePath()));
    }
    for (const SinFichero& s : sinFichero) {
        QString t = QStringLiteral("No se pudo completar %1: consta como enviado pero no tiene fichero de envío.")
                        .arg(cualEnvio(s.fecha, s.remesas));
        if (s.marcado)
            t += QStringLiteral(" En la lista del histórico aparece en naranja.");
        else
            t += QStringLiteral(" Tampoco se pudo marcar en la lista del histórico (%1).").arg(s.error);
        t += frasesMotivo(s.motivo);
        if (!s.copia.isEmpty())
            t += QStringLiteral(" La copia del histórico está en %1.").arg(QDir::toNativeSeparators(s.copia));
        partes << t;
    }
    // Whether it was recorded may not be known: neither is claimed. Its
    // copy is not pointed at, since a file made from it by hand would be a
    // second send once the send is finished.
    for (const Pendiente& p : pendientes)
        partes << QStringLiteral("No se pudo completar ni comprobar ahora %1, que había quedado interrumpido; queda "
                                 "pendiente.")
                          .arg(cualEnvio(p.fecha, p.remesas))
                      + frasesMotivo(p.motivo)
                      + QStringLiteral(" Se intentará de nuevo en el próximo acceso al programa o al generar el "
                                       "próximo fichero de envío.");
    return partes.join(kCrLf + kCrLf);
}

RecuperacionEnvios CExportImport::completarEnviosPendientes()
{
    RecuperacionEnvios hecho;
    if (gdbDatos) {
        for (const auto& pendiente : EnvioPendiente::abandonados(gdbDatos->ruta())) {
            RecuperacionEnvios::SinFichero aviso;
            const auto dejar = [&hecho, &aviso](const QString& motivo) {
                hecho.pendientes << RecuperacionEnvios::Pendiente{aviso.fecha, aviso.remesas, motivo};
            };
            Registro registro = Registro::No;
            try {
                registro = leerRegistro(*pendiente, aviso);
            } catch (const Failure& f) {
                // The database cannot be read now: nothing is changed, and
                // the next logon or export tries again.
                dejar(f.description());
                continue;
            }
            // A record copied or moved here with its database: the send is
            // finished by whichever copy of the record runs first, and the
            // other would write it again. Here its files are left alone.
            const QString suya = pendiente->texto(P::kBaseDatos);
            if (!suya.isEmpty() && suya != EnvioPendiente::baseDatos(gdbDatos->ruta())) {
                if (registro == Registro::No)
                    pendiente->terminar();
                else
                    marcar(*pendiente, aviso,
                           QStringLiteral("se interrumpió con la base de datos %1, que se copió o se movió después; "
                                          "completarlo aquí podría ser un segundo envío")
                               .arg(QDir::toNativeSeparators(suya)),
                           hecho);
                continue;
            }
            try {
                const Desenlace d = completarEnvio(*pendiente, registro, hecho);
                if (!d.marcar.isEmpty())
                    marcar(*pendiente, aviso, d.marcar, hecho);
                else if (!d.pendiente.isEmpty())
                    dejar(d.pendiente);
            } catch (const Failure& f) {
                // The database unreadable meanwhile: left for the next run,
                // whose naming starts again from the same files.
                if (registro != Registro::No && f.source() != kFuenteBD)
                    marcar(*pendiente, aviso, f.description(), hecho);
                else
                    dejar(f.description());
            }
        }
    }
    const QString rutaBD = gdbDatos ? gdbDatos->ruta() : QString();
    for (const QString& carpeta : {gstrDirExportacion, gstrDirHistorico})
        if (!carpeta.trimmed().isEmpty() && QFileInfo(carpeta).isDir())
            FicheroEnvioTemporal::limpiarRestos(carpeta,
                                                [&rutaBD] { return EnvioPendiente::temporalesReservados(rutaBD); });
    return hecho;
}

void CExportImport::completarEnviosPendientesYAvisar(QWidget* ventana)
{
    const RecuperacionEnvios hecho = completarEnviosPendientes();
    if (hecho.vacia())
        return;
    const bool todoHecho = hecho.sinFichero.isEmpty() && hecho.pendientes.isEmpty();
    MsgBox::Show(hecho.texto(), todoHecho ? vb::vbInformation : vb::vbExclamation,
                 MsgBox::tituloAplicacion(), ventana);
}

CExportImport::Desenlace CExportImport::completarEnvio(EnvioPendiente& pendiente, Registro registro,
                                                      RecuperacionEnvios& hecho)
{
    const auto marcarPor = [](const QString& motivo) { return Desenlace{motivo, QString()}; };
    const QString copia = pendiente.texto(P::kCopia);
    const QString temporal = pendiente.texto(P::kTemporal);
    const Identidad idEnvio = Identidad::leer(pendiente.texto(P::kTemporalId));
    const Identidad idCopia = Identidad::leer(pendiente.texto(P::kCopiaId));
    // A hard link leaves the temporary name until it is removed.
    quitarSiSuyo(pendiente, pendiente.texto(P::kTemporalCopia), idCopia);
    switch (registro) {
    case Registro::No:
        // Never recorded: nothing of it may reach the bank or stay. A copy
        // that a row names is that row's, whatever its identity says.
        if (esSuyo(pendiente, copia, idCopia) && !nombradaPorFila(copia)) {
            marcarSinEnvio(copia, false);
            QFile::remove(copia);
        }
        quitarSiSuyo(pendiente, temporal, idEnvio);
        pendiente.terminar();
        return {};
    case Registro::Dudoso:
        // It may be recorded: never written again, but marked.
        quitarSiSuyo(pendiente, temporal, idEnvio);
        return marcarPor(QStringLiteral("lo dejó a medias una versión anterior del programa, y no se puede "
                                        "confirmar que no llegara a tener fichero de envío"));
    case Registro::Si:
        break;
    }

    const NombreEnvio nombre{pendiente.texto(P::kCarpeta), pendiente.texto(P::kRaiz), pendiente.texto(P::kExtension),
                             pendiente.marcado(P::kElegido)};
    const QString intentado = pendiente.texto(P::kEnvio);
    if (pendiente.marcado(P::kNombrado) || esPropio(intentado, idEnvio)
        || (!QFileInfo::exists(temporal) && esSuyo(pendiente, intentado, idEnvio))) {
        // It had its name already; the clerk may have taken it since.
        quitarSiSuyo(pendiente, temporal, idEnvio);
        marcarSinEnvio(copia, false);
        pendiente.terminar();
        return {};
    }
    if (pendiente.marcado(P::kEnlace)) {
        // Cut between the link and the removal of the temporary name: the
        // send file may have had its name and been taken away since.
        quitarSiSuyo(pendiente, temporal, idEnvio);
        return marcarPor(kPudoTenerNombre);
    }
    // Its own temporary file, known by its identity or, copied or restored
    // since, by its contents.
    bool ocupado = false;
    std::unique_ptr<FicheroEnvioTemporal> fichero =
        FicheroEnvioTemporal::adoptar(temporal, idEnvio, pendiente.texto(P::kHuella), &ocupado);
    if (ocupado) // not to be taken now: the next run tries again
        return {QString(), QStringLiteral("otro proceso tiene en uso su fichero temporal")};
    if (!fichero) {
        // Once its naming began, a missing file may have had its name and
        // been taken away since: made again it would be a second send. A
        // copy that cannot be confirmed as the send's own is not sent.
        if (!intentado.isEmpty())
            return marcarPor(kPudoTenerNombre);
        // Its own copy changed in place since keeps its identity, not the
        // send's bytes.
        const QString huella = pendiente.texto(P::kHuella);
        if (!QFileInfo(copia).isFile() || !esSuyo(pendiente, copia, idCopia)
            || (!huella.isEmpty() && FicheroEnvioTemporal::huella(copia) != huella))
            return marcarPor(QStringLiteral("no están su fichero temporal ni una copia del histórico que se pueda "
                                            "confirmar como suya"));
        fichero = std::make_unique<FicheroEnvioTemporal>(nombreLibre(nombre));
        if (!copiarDe(copia, *fichero))
            return marcarPor(QStringLiteral("no se pudo leer entera su copia del histórico"));
        pendiente.anotar({{QLatin1String(P::kTemporal), fichero->ruta()},
                          {QLatin1String(P::kTemporalId), fichero->identidad().texto()}});
    }

    const auto anotar = [&pendiente](const QString& ruta) { pendiente.anotar({{QLatin1String(P::kEnvio), ruta}}); };
    const auto etapa = [&pendiente](const char* e) { pendiente.anotarEtapa(e); };
    QString destino;
    if (nombre.elegido) {
        // The clerk's own name replaces only the file he agreed to replace.
        destino = nombreLibre(nombre);
        const QString actual = FicheroEnvioTemporal::firma(destino);
        anotar(destino);
        bool nombrado = false;
        if (actual.isEmpty())
            nombrado = fichero->nombrarSinSustituir(destino, etapa);
        else if (actual == pendiente.texto(P::kSustituible)) {
            fichero->nombrarSustituyendo(destino);
            nombrado = true;
        }
        if (!nombrado)
            return marcarPor(QStringLiteral("el fichero elegido %1 ya no es el que se aceptó sustituir")
                                 .arg(QDir::toNativeSeparators(destino)));
    } else {
        destino = nombrar(*fichero, nombre, QString(), anotar, etapa);
    }
    pendiente.anotar({{QLatin1String(P::kNombrado), true}});
    marcarSinEnvio(copia, false);
    hecho.terminados << destino;
    pendiente.terminar();
    return {};
}
