// The names of the send file and of its history copy.

#include "CExportImport.h"

#include "BaseDatos.h"
#include "CHistoricosCtrl.h"
#include "CarpetaPrograma.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "TransaccionBD.h"
#include "cConexion.h"
#include "VariablesGlobales.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cstring>
#include <optional>
#include <utility>

namespace {

const QString kFuente = QStringLiteral("CExportImport");
// Why a send's row stopped being its worker's: ended elsewhere as not
// confirmed, or taken for dead and claimed by another process.
constexpr qint32 kTextoTerminadaEntretanto = 11563;
constexpr qint32 kTextoTomadaEntretanto = 11567;
const QString kCrLf = QStringLiteral("\r\n");

// The five lines of the box of a configured folder that is missing.
QString avisoCarpeta(const QString& primera, const QString& segunda)
{
    return primera + kCrLf + segunda + kCrLf + kCrLf
           + QStringLiteral("Si desea modificar el directorio de destino de estos ficheros") + kCrLf
           + QStringLiteral("consulte con su administrador o reinstale la aplicación.");
}

bool esCarpeta(const QString& ruta) { return !ruta.trimmed().isEmpty() && QFileInfo(ruta).isDir(); }

void crearCarpeta(const QString& ruta)
{
    if (!QFileInfo(ruta).isDir() && !QDir().mkpath(ruta))
        throw Failure(ErrNum::PathNotFound, kFuente, QStringLiteral("No se ha encontrado la ruta de acceso '%1'").arg(ruta));
}

/// Whether a history row names `f` (an existing file) as its send's copy.
bool esCopiaHistorico(const QFileInfo& f)
{
    const QString canonica = f.canonicalFilePath();
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos"));
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        const QFileInfo copia(Valor::Texto(rs.value(0)).trimmed());
        if (copia.fileName() == f.fileName() && copia.canonicalFilePath() == canonica)
            return true;
    }
    return false;
}

/// Whether a row's copy `nombrada` (a path it stores) lives in the folder
/// whose real path is `carpeta`: its own folder is that one, or it is gone
/// (the installation moved) and that is the history folder, where the list
/// looks for the copy.
bool enLaCarpeta(const QFileInfo& nombrada, const QString& carpeta)
{
    if (carpeta.isEmpty())
        return false;
    const QFileInfo suya(nombrada.absolutePath());
    if (suya.isDir())
        return suya.canonicalFilePath() == carpeta;
    return !gstrDirHistorico.trimmed().isEmpty() && QFileInfo(gstrDirHistorico).canonicalFilePath() == carpeta;
}

/// Whether a send marked in the journal as having no send file names `ruta`
/// as its copy: the journal keeps the mark when the history row or the file
/// beside the copy is gone.
bool nombradaPorMarca(const QString& ruta)
{
    const QFileInfo f(ruta);
    const QString carpeta = QFileInfo(f.absolutePath()).canonicalFilePath();
    for (const QString& marcada : EnviosEnCurso::copiasMarcadas(*gdbDatos)) {
        const QFileInfo copia(ValoresDatos::texto(marcada).trimmed());
        if (copia.fileName().isEmpty() || copia.fileName().compare(f.fileName(), Qt::CaseInsensitive) != 0)
            continue;
        if (copia.absoluteFilePath() == f.absoluteFilePath() || enLaCarpeta(copia, carpeta))
            return true;
    }
    return false;
}

/// The names of the send files that the sends marked as having no send
/// file were written under or would have taken, in lower case: the clerk
/// checks with the bank about such a send by that name, and the bank knows
/// a send by its file's name alone, whatever the folder.
QSet<QString> nombresDeEnviosMarcados()
{
    QSet<QString> nombres;
    for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
        if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado))
            continue;
        for (const QString& nombre : {QFileInfo(f.envio).fileName(), FicheroEnvioTemporal::destinoDe(f.temporal),
                                      f.elegido ? f.raiz + f.extension : QString()})
            if (!nombre.isEmpty())
                nombres << nombre.toLower();
    }
    return nombres;
}

/// The names the rows of the journal keep for their send files in the
/// folder `carpeta`, in lower case: each is the only one its send is ever
/// given.
QSet<QString> nombresDeFilas(const QString& carpeta)
{
    QSet<QString> nombres;
    const QString real = QFileInfo(carpeta).canonicalFilePath();
    for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
        const QFileInfo envio(f.envio);
        if (envio.fileName().isEmpty())
            continue;
        const QString suya = QFileInfo(envio.absolutePath()).canonicalFilePath();
        if (suya.isEmpty() ? QFileInfo(f.carpeta).canonicalFilePath() == real : suya == real)
            nombres << envio.fileName().toLower();
    }
    return nombres;
}

} // namespace

QString CExportImport::nombreLibre(const NombreEnvio& n, const QString& excluida)
{
    const QDir carpeta(n.carpeta);
    if (n.elegido)
        return carpeta.filePath(n.raiz + n.extension);
    const QString otra = excluida.isEmpty() ? QString() : QFileInfo(excluida).absoluteFilePath();
    const QSet<QString> marcados = nombresDeEnviosMarcados();
    const QSet<QString> deFilas = nombresDeFilas(n.carpeta);
    for (qint32 i = 0; i <= 32767; ++i) {
        const QString ruta = carpeta.filePath(n.raiz + (i == 0 ? QString() : QString::number(i)) + n.extension);
        // The send file's own path is never a copy's: the send would replace it.
        if (!otra.isEmpty() && QFileInfo(ruta).absoluteFilePath() == otra)
            continue;
        const QString minusculas = QFileInfo(ruta).fileName().toLower();
        if (marcados.contains(minusculas) || deFilas.contains(minusculas))
            continue;
        // A send marked as having no send file keeps its copy's name, and a
        // row keeps the name of a copy deleted since: another send's copy
        // under it would pass for that row's.
        if (!QFileInfo::exists(ruta) && !QFileInfo(ruta).isSymLink()
            && !QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(ruta)) && !nombradaPorFila(ruta)
            && !nombradaPorMarca(ruta))
            return ruta;
    }
    throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
}

bool CExportImport::nombradaPorFila(const QString& ruta)
{
    // Rows store the path as the old quoting left it.
    if (gdbDatos
            ->consulta(QStringLiteral("SELECT count(*) FROM Historicos WHERE Descripcion = ?"),
                       {ValoresDatos::texto(ruta)})
            .value(0)
            .toLongLong()
        > 0)
        return true;
    // A row may name the same file through another path to its folder (a
    // link to it, the folder written otherwise, or the history folder moved
    // since): the file may be gone.
    const QFileInfo f(ruta);
    const QString carpeta = QFileInfo(f.absolutePath()).canonicalFilePath();
    const QString nombre = ValoresDatos::texto(f.fileName());
    if (carpeta.isEmpty() || nombre.isEmpty())
        return false;
    Recordset rs = gdbDatos->consulta(
        QStringLiteral("SELECT Descripcion FROM Historicos WHERE Descripcion LIKE '%' || ? ESCAPE '\\'"),
        {ValoresDatos::escaparLike(QLatin1Char('/') + nombre)});
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
        const QFileInfo otra(Valor::Texto(rs.value(0)).trimmed());
        if (otra.fileName().compare(nombre, Qt::CaseInsensitive) == 0 && enLaCarpeta(otra, carpeta))
            return true;
    }
    return false;
}

QString CExportImport::nombrarCopia(FicheroEnvioTemporal& copia, EnviosEnCurso::Fila& fila, const QString& carpeta)
{
    for (;;) {
        const QString destino = QDir(carpeta).filePath(QFileInfo(fila.copia).fileName());
        {
            // The clerk may have been told it is still under its temporary
            // name: the name is given while nobody can end the send.
            CerrojoFila cerrojo(fila);
            if (copia.nombrarSinSustituir(destino))
                return destino;
        }
        // Another file took the name its history row keeps for it (another
        // installation sharing the folder): the copy takes the next free one,
        // and the row and the journal say so.
        TransaccionBD t;
        const QString elegido = fila.elegido ? QDir(fila.carpeta).filePath(fila.raiz + fila.extension) : QString();
        const QString otra = nombreLibre({carpeta, fila.raizCopia, fila.extensionCopia, false}, elegido);
        gdbDatos->ejecutar(QStringLiteral("UPDATE Historicos SET Descripcion = ? WHERE IdHistorico = ?"),
                           {ValoresDatos::texto(otra), fila.historico});
        fila.copia = otra;
        const EnviosEnCurso::Estado estado =
            EnviosEnCurso::guardar(*gdbDatos, fila, {QStringLiteral("Copia")}, fila.reclamado);
        if (estado == EnviosEnCurso::Estado::Marcada || estado == EnviosEnCurso::Estado::Ajena)
            throw FilaAjena(estado);
        t.commit();
    }
}

QString CExportImport::nombrarEnvio(FicheroEnvioTemporal& envio, EnviosEnCurso::Fila& fila, const QString& carpeta,
                                    bool quitarFila, const std::function<void(const char*)>& paso)
{
    // The name is given (and the row goes) under the row's lock: another
    // workstation's Yes that ends the send as not confirmed comes before
    // (nothing is named) or after (nothing is left to end).
    std::optional<CerrojoFila> cerrojo;
    // Between a hard link and the temporary name's removal the file has two
    // names: the journal says so, committed, before the link is made, and
    // once it failed; the lock goes for the commit and the row is looked at
    // again after it. Should it not be written, nothing is linked.
    const auto etapa = [&fila, &paso, &cerrojo, &envio](const char* e) {
        const bool enlace = std::strcmp(e, FicheroEnvioTemporal::kEtapaEnlace) == 0;
        if (!enlace && std::strcmp(e, FicheroEnvioTemporal::kEtapaSinEnlace) != 0) {
            // Linked: the mark set aside for a failed link has done its work.
            if (std::strcmp(e, FicheroEnvioTemporal::kEtapaEnlazado) == 0) {
                try {
                    FicheroEnvioTemporal::quitarMarcaSinEnlace(envio.ruta());
                } catch (const Failure&) {
                    // Set aside it says nothing; the clean-up takes it.
                }
            }
            if (paso)
                paso(e);
            return;
        }
        // Until its link is about to be made, a mark beside the file says
        // none was: a naming stopped once its stage is noted (cut short, or
        // the database held elsewhere) is never taken for one that named the
        // file and saw it taken away. It speaks for this try alone, which the
        // row notes with the stage and the mark's own identity: one left by
        // another try, or put back from a backup, proves nothing. One that
        // cannot be made stops the naming here, its stage not noted.
        fila.intento.clear();
        if (enlace) {
            const QString intento =
                QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
            fila.intento = intento + QLatin1Char('@')
                + FicheroEnvioTemporal::marcarSinEnlace(envio.ruta(), fila.token, intento, envio.identidad());
        }
        cerrojo.reset();
        fila.etapa = enlace ? QLatin1String(EnviosEnCurso::kEnlace) : QString();
        try {
            guardarFila(fila, {QStringLiteral("Etapa"), QStringLiteral("Envio"), QStringLiteral("Intento")});
        } catch (const FilaAjena&) {
            throw;
        } catch (const Failure& fallo) {
            // Its link failed, the file seen with this one name: its mark,
            // set aside before the link, is put back (the very mark its row
            // notes), and the send is named later, never taken for one that
            // had its name.
            if (!enlace && !FicheroEnvioTemporal::reponerMarcaSinEnlace(envio.ruta()))
                throw MarcaSinReponer(fallo);
            throw;
        }
        if (paso)
            paso(e);
        cerrojo.emplace(fila);
        if (!enlace) {
            // No link under way, as its row says now: the mark set aside
            // says nothing more.
            try {
                FicheroEnvioTemporal::quitarMarcaSinEnlace(envio.ruta());
            } catch (const Failure&) {
                // The clean-up takes it with its file.
            }
            return;
        }
        try {
            // Set aside, not removed: should the link fail where its row
            // cannot say so, the very mark comes back.
            FicheroEnvioTemporal::apartarMarcaSinEnlace(envio.ruta());
        } catch (const Failure&) {
            // The mark may still be there: nothing is linked, and before
            // anyone hears the send will be completed its row says no link
            // is under way, or the mark is put back to say so.
            cerrojo.reset();
            fila.etapa.clear();
            fila.intento.clear();
            try {
                guardarFila(fila, {QStringLiteral("Etapa"), QStringLiteral("Intento")});
            } catch (const FilaAjena&) {
                throw;
            } catch (const Failure& sinEtapa) {
                if (!FicheroEnvioTemporal::reponerMarcaSinEnlace(envio.ruta()))
                    throw MarcaSinReponer(sinEtapa);
            }
            throw;
        }
    };
    const QString temporal = envio.ruta();
    const auto nombrado = [&fila, &cerrojo, &paso, quitarFila, &temporal](const QString& destino) {
        // What its row says after the name (gone, or completed) is committed
        // with the name's lock before anyone hears the send is done: told
        // done on a row that still says otherwise, it would be marked once
        // its file went to the bank. Should it not be, the send stays
        // pending, and the next run finds its file named.
        try {
            if (paso)
                paso("nombrado");
            try {
                FicheroEnvioTemporal::quitarMarcaSinEnlace(temporal);
            } catch (const Failure&) {
                // Without its file it says nothing; the clean-up takes it.
            }
            if (quitarFila)
                EnviosEnCurso::quitar(*gdbDatos, fila.token, fila.reclamado);
            if (cerrojo)
                cerrojo->confirmar();
        } catch (const Failure& fallo) {
            cerrojo.reset();
            throw NombradoSinAnotar(fallo, destino);
        }
        cerrojo.reset();
        return destino;
    };
    // The one name the send is ever given: a row of an earlier build notes
    // its free one before the first naming, and keeps it.
    if (fila.envio.isEmpty()) {
        fila.envio = nombreLibre({carpeta, fila.raiz, fila.extension, fila.elegido});
        guardarFila(fila, {QStringLiteral("Envio")});
    }
    // Its folder as this run reaches it (the installation moved).
    const QString destino = QDir(carpeta).filePath(QFileInfo(fila.envio).fileName());
    fila.envio = destino;
    if (fila.elegido) {
        if (paso)
            paso("sustituir");
        cerrojo.emplace(fila);
        return envio.sustituir(destino, fila.sustituible, etapa) ? nombrado(destino) : QString();
    }
    // Another file has the name: never another one for the send, which may
    // have had it already.
    cerrojo.emplace(fila);
    return envio.nombrarSinSustituir(destino, etapa) ? nombrado(destino) : QString();
}

void CExportImport::guardarFila(const EnviosEnCurso::Fila& fila, const QStringList& cambiadas)
{
    TransaccionBD t;
    const EnviosEnCurso::Estado estado = EnviosEnCurso::guardar(*gdbDatos, fila, cambiadas, fila.reclamado);
    if (estado == EnviosEnCurso::Estado::Marcada || estado == EnviosEnCurso::Estado::Ajena)
        throw FilaAjena(estado);
    t.commit();
}

CExportImport::FilaAjena::FilaAjena(EnviosEnCurso::Estado e)
    : Failure(ErrNum::FileIo, kFuente,
              LoadResString(e == EnviosEnCurso::Estado::Marcada ? kTextoTerminadaEntretanto : kTextoTomadaEntretanto)),
      estado(e)
{
}

CExportImport::NombradoSinAnotar::NombradoSinAnotar(const Failure& motivo, QString nombrado)
    : Failure(motivo.number(), motivo.source(), motivo.description()), ruta(std::move(nombrado))
{
}

CExportImport::MarcaSinReponer::MarcaSinReponer(const Failure& motivo)
    : Failure(motivo.number(), motivo.source(), motivo.description())
{
}

CExportImport::SinCerrojo::SinCerrojo(const Failure& motivo)
    : Failure(motivo.number(), motivo.source(), motivo.description())
{
}

CExportImport::CerrojoFila::CerrojoFila(const EnviosEnCurso::Fila& fila, SinBloqueo sinBloqueo)
{
    EnviosEnCurso::Estado estado = EnviosEnCurso::Estado::Suya;
    try {
        m_transaccion = std::make_unique<TransaccionBD>();
        estado = EnviosEnCurso::estado(*gdbDatos, fila.token, fila.reclamado);
    } catch (const Failure& fallo) {
        m_transaccion.reset();
        // Unguarded, a name given here could be ended elsewhere meanwhile,
        // and its row could not say it was given.
        if (sinBloqueo == SinBloqueo::Espera)
            throw SinCerrojo(fallo);
        return;
    }
    if (estado == EnviosEnCurso::Estado::Marcada || estado == EnviosEnCurso::Estado::Ajena) {
        m_transaccion.reset();
        throw FilaAjena(estado);
    }
}

CExportImport::CerrojoFila::~CerrojoFila() { soltar(); }

void CExportImport::CerrojoFila::confirmar()
{
    const std::unique_ptr<TransaccionBD> t = std::move(m_transaccion);
    if (t)
        t->commit();
}

void CExportImport::CerrojoFila::soltar()
{
    if (!m_transaccion)
        return;
    // Only what a later run finds out again is written under it (a finished
    // send's row taken away): a commit that fails loses nothing.
    try {
        m_transaccion->commit();
    } catch (const Failure&) {
    }
    m_transaccion.reset();
}

QSet<QString>& CExportImport::enMarcha()
{
    static QSet<QString> tokens;
    return tokens;
}

QString CExportImport::carpetaDelEnvio(const QString& strRutaExport, bool blnCambiarNb)
{
    QString carpeta = esCarpeta(gstrDirExportacion) ? gstrDirExportacion : Tools::strCarpetaPrograma();
    if (blnCambiarNb && !strRutaExport.trimmed().isEmpty())
        carpeta = QFileInfo(strRutaExport).absolutePath();
    return QDir::cleanPath(QFileInfo(carpeta).absoluteFilePath());
}

qint16 CExportImport::bBuscarArchivos(const QString& strRutaExport, bool& blnCambiarNb)
{
    const QString fecha = Reloj::hoy().toString(QStringLiteral("ddMMyy"));
    const QString programa = QDir(Tools::strCarpetaPrograma()).absolutePath() + QLatin1Char('/');
    m_sustituible.clear();
    NombreEnvio envio;
    NombreEnvio copia;

    if (blnCambiarNb) {
        const QFileInfo elegido(strRutaExport);
        if (strRutaExport.trimmed().isEmpty() || !QFileInfo(elegido.absolutePath()).isDir()
            || elegido.fileName().isEmpty()) {
            MsgBox::Show(LoadResString(10748), vb::vbExclamation, MsgBox::tituloAplicacion());
            return 0;
        }
        if (!esCarpeta(gstrDirHistorico)) {
            MsgBox::Show(LoadResString(10749), vb::vbExclamation, MsgBox::tituloAplicacion());
            return 0;
        }
        // The bank knows a send by its file's name alone, and a history row
        // keeps its copy's name once the file has gone: neither goes to a new
        // send, whatever he types.
        // (A copy still there is told below, as a file he may not replace.)
        const QString ruta = elegido.absoluteFilePath();
        int ajeno = 0;
        if (nombresDeEnviosMarcados().contains(elegido.fileName().toLower()))
            ajeno = 11588;
        else if (!QFileInfo::exists(ruta) && (nombradaPorFila(ruta) || nombradaPorMarca(ruta)))
            ajeno = 11589;
        if (ajeno) {
            MsgBox::Show(LoadResString(11082) + kCrLf + ruta + kCrLf + LoadResString(ajeno), vb::vbExclamation,
                         LoadResString(11085));
            return 0;
        }
        envio = {elegido.absolutePath(), elegido.fileName(), QString(), true};
        if (QFileInfo::exists(elegido.absoluteFilePath())) {
            // Replacing an earlier send's copy would leave its history row
            // naming this send's content.
            if (esCopiaHistorico(elegido)) {
                MsgBox::Show(LoadResString(11082) + kCrLf + elegido.absoluteFilePath() + kCrLf
                                 + QStringLiteral("es una copia del histórico de un envío anterior y no se puede "
                                                  "sustituir. Elija otro nombre."),
                             vb::vbExclamation, LoadResString(11085));
                return 0;
            }
            const QString pregunta = LoadResString(11082) + kCrLf + elegido.absoluteFilePath() + kCrLf
                                     + LoadResString(11083) + kCrLf + LoadResString(11084);
            // Yes: the file is replaced only by the complete new one, and
            // only while it is the file he was asked about.
            const QString firma = FicheroEnvioTemporal::firma(elegido.absoluteFilePath());
            if (MsgBox::Show(pregunta, vb::vbYesNo | vb::vbQuestion, LoadResString(11085)) != vb::vbYes)
                blnCambiarNb = false;
            else
                m_sustituible = firma;
        }
    }

    if (!blnCambiarNb) {
        if (!esCarpeta(gstrDirExportacion)) {
            MsgBox::Show(avisoCarpeta(QStringLiteral("No se ha definido una ruta valida para la Exportación en el INI."),
                                      QStringLiteral("El fichero de exportación se generará en el directorio raiz de su aplicación.")),
                         vb::vbInformation, MsgBox::tituloAplicacion());
            gstrDirExportacion = programa;
        }
        envio = {gstrDirExportacion, fecha, QStringLiteral(".csb"), false};
    }
    if (!esCarpeta(gstrDirHistorico)) {
        MsgBox::Show(avisoCarpeta(QStringLiteral("No se ha definido una ruta valida para el Historico en el INI."),
                                  QStringLiteral("El fichero de historico se generará en el directorio raiz de su aplicación.")),
                     vb::vbInformation, MsgBox::tituloAplicacion());
        gstrDirHistorico = programa;
    }
    crearCarpeta(gstrDirHistorico);
    if (blnCambiarNb) {
        // The copy keeps the user's file name; an earlier copy of that name
        // is history and gets a number instead of being replaced.
        const QFileInfo nombre(envio.raiz);
        const QString extension = nombre.suffix().isEmpty() ? QString() : QLatin1Char('.') + nombre.suffix();
        copia = {gstrDirHistorico, envio.raiz.left(envio.raiz.size() - extension.size()), extension, false};
    } else {
        copia = {gstrDirHistorico, QStringLiteral("hist") + fecha, QStringLiteral(".csb"), false};
    }

    strFicheroExport = nombreLibre(envio);
    strFicheroHistorico = nombreLibre(copia, strFicheroExport);
    m_nombreEnvio = envio;
    m_nombreCopia = copia;
    return -1;
}
