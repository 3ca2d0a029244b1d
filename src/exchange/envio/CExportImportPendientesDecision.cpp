// The recovery decides what became of a send it claimed: finished from its
// very temporary file or history copy, found done, marked or left pending.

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

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

using namespace recuperacion;

namespace {

// What the database's own failures name as their source.
const QString kFuenteBD = QStringLiteral("BaseDatos");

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

} // namespace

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
        // Named, its clerk not told yet, or told while the database kept
        // its row (held by another workstation when it should have gone):
        // done, and told done under the name it was given, whatever that
        // name holds since (the clerk takes his send files to the bank). A
        // database that stands for this one under another id (put back from
        // a backup, moved to another file system) holds such a row long
        // after its clerk was told and the file went, another send's maybe
        // under that name now: there it is done only while its name holds
        // the very file it wrote, and judged afresh otherwise, as a send
        // whose temporary file is gone.
        if (f.etapa == QLatin1String(EnviosEnCurso::kCompletado)) {
            const QString nombrado = rutaDesdeEstaBD(f.envio, f, m_rutaBD);
            const Mirada m = FicheroEnvioTemporal::examinar(nombrado, m_idEnvio, f.huella);
            switch (m.contenido) {
            case Contenido::Propio:
                return Desenlace::yaNombrado(nombrado);
            case Contenido::SinMirar:
                // A name that cannot be looked at proves nothing either way:
                // the row waits, as it is, for a recovery that can look.
                return Desenlace::pendiente(
                    LoadResString(MotivoEnvioIlegible).arg(QDir::toNativeSeparators(nombrado), razon(m.error)));
            case Contenido::SinConfirmar:
            case Contenido::Nada:
            case Contenido::Otro:
                // Completed by this very database, under the id it has
                // now, its clerk may have been told already.
                if (!completadoEnOtra(f, m_rutaBD))
                    return Desenlace::yaNombrado(nombrado);
                // Never told done as a file it cannot confirm: judged as a
                // send whose file it may be.
                f.etapa.clear();
                CExportImport::guardarFila(f, {QStringLiteral("Etapa")});
                break;
            }
        }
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
        // Changed since it was written, with no birth to tell: the send's
        // file as a backup kept it may have been put back under the freed
        // node of the file its export named and that was taken away.
        if (m_envio.fichero)
            if (const Mirada escrito = m_envio.fichero->trasEscrito(m_idEnvio);
                escrito.contenido != Contenido::Propio)
                m_envio.mirada = escrito;
        switch (m_envio.mirada.contenido) {
        case Contenido::Propio:
            return nombrar();
        case Contenido::Nada:
            return sinTemporal();
        case Contenido::Otro:
        case Contenido::SinConfirmar:
            // Never named: it may be the send's file as a backup kept it,
            // while the file its export wrote was named and taken away.
            nombrarCopia();
            return marcar(motivoAjeno(m_envio.mirada));
        case Contenido::SinMirar:
            break;
        }
        return *sinTomar(m_envio, m_temporal);
    }

private:
    using Contenido = FicheroEnvioTemporal::Contenido;
    using Mirada = FicheroEnvioTemporal::Mirada;

    /// Whether `ruta` is the send's very file. Only where a look that gives
    /// nothing else to decide on is enough.
    static bool suyo(const QString& ruta, const Identidad& identidad, const QString& huella)
    {
        switch (FicheroEnvioTemporal::examinar(ruta, identidad, huella).contenido) {
        case Contenido::Propio:
            return true;
        case Contenido::Otro:
        case Contenido::Nada:
        case Contenido::SinConfirmar:
        case Contenido::SinMirar:
            break;
        }
        return false;
    }
    static QString motivoAjeno(const Mirada& m)
    {
        return LoadResString(m.cambiado ? MotivoCambiado : MotivoCopiado);
    }
    /// A name that could not be looked at: the send waits for a run that can.
    static Desenlace sinMirar(const QString& ruta, const Mirada& m)
    {
        return Desenlace::pendiente(
            LoadResString(MotivoEnvioIlegible).arg(QDir::toNativeSeparators(ruta), razon(m.error)));
    }
    Desenlace marcar(const QString& motivo)
    {
        conservarCopia();
        // Its copy nowhere, in a history folder that is not the one its
        // export wrote in (not mounted, made again): no mark goes there, and
        // the send waits for the folder, to be marked beside its copy.
        if (m_copiaNombrada.isEmpty() && !QFileInfo::exists(m_copia) && !QFileInfo::exists(m_temporalCopia))
            if (std::optional<Desenlace> d = otraCarpeta(m_copia, f.idCarpetaCopia, m_idCopia.cambio))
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
        if (!m_copiaNombrada.isEmpty())
            return;
        switch (m_copiaTemporal.mirada.contenido) {
        case Contenido::Otro:
        case Contenido::SinConfirmar:
            break;
        case Contenido::Propio:
        case Contenido::Nada:
        case Contenido::SinMirar:
            return;
        }
        CExportImport::CerrojoFila cerrojo(f);
        bool nombrada = false;
        try {
            nombrada = FicheroEnvioTemporal::nombrarSinSustituir(m_temporalCopia, m_copia);
        } catch (const FicheroEnvioTemporal::Fallo&) {
            // Left where it is, which the clerk hears.
        }
        if (nombrada)
            m_copiaNombrada = m_copia;
        else if (QFileInfo::exists(m_temporalCopia))
            m_copiaNombrada = m_temporalCopia;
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
        switch (a.mirada.contenido) {
        case Contenido::SinMirar:
            if (a.mirada.error == FicheroEnvioTemporal::kErrorOcupado)
                return Desenlace::pendiente(LoadResString(MotivoOcupado));
            return Desenlace::pendiente(
                LoadResString(MotivoTemporal).arg(QDir::toNativeSeparators(ruta), razon(a.mirada.error)));
        case Contenido::Propio:
        case Contenido::Otro:
        case Contenido::Nada:
        case Contenido::SinConfirmar:
            break;
        }
        return std::nullopt;
    }

    /// Gives the copy its name when it is still under its temporary one;
    /// notes where it is named.
    void nombrarCopia()
    {
        if (m_copiaTemporal.fichero) {
            m_copiaNombrada = CExportImport::nombrarCopia(*m_copiaTemporal.fichero, f, m_carpetaCopia);
            return;
        }
        // One with its bytes that cannot be confirmed is still where they
        // are kept, for the clerk.
        switch (FicheroEnvioTemporal::examinar(m_copia, m_idCopia, f.huella).contenido) {
        case Contenido::Propio:
        case Contenido::SinConfirmar:
            m_copiaNombrada = m_copia;
            break;
        case Contenido::Otro:
        case Contenido::Nada:
        case Contenido::SinMirar:
            break;
        }
    }

    /// Its own temporary file: the copy takes its name, then the send file.
    Desenlace nombrar()
    {
        nombrarCopia();
        // The copy takes its name before the send file: a recovery that
        // finds the copy still temporary takes the send file for one never
        // named, and makes it again. One there with its bytes that cannot
        // be told its own (a share that shows another node) still holds
        // them, and is the history's, never the bank's: it takes the name.
        if (m_copiaNombrada.isEmpty() && m_copiaTemporal.mirada.contenido == Contenido::SinConfirmar) {
            try {
                if (FicheroEnvioTemporal::nombrarSinSustituir(m_temporalCopia, m_copia))
                    m_copiaNombrada = m_copia;
            } catch (const FicheroEnvioTemporal::Fallo&) {
                // Not named: the send waits for it.
            }
            if (m_copiaNombrada.isEmpty())
                return Desenlace::pendiente(
                    LoadResString(MotivoCopiaSinConfirmar).arg(QDir::toNativeSeparators(m_temporalCopia)));
        }
        if (m_copiaNombrada.isEmpty() && m_copiaTemporal.mirada.contenido == Contenido::Nada
            && !QFileInfo::exists(m_copia)) {
            if (std::optional<Desenlace> d = otraCarpeta(m_temporalCopia, f.idCarpetaCopia, m_idCopia.cambio))
                return *d;
            if (std::optional<Desenlace> d = desmontada(m_temporalCopia, m_idCopia, m_envio.fichero->ruta(), m_idEnvio))
                return *d;
        }
        FicheroEnvioTemporal& envio = *m_envio.fichero;
        // Its row is completed with the name, under the same lock: another
        // workstation's Yes that ends the send as not confirmed comes before
        // (nothing is named) or after (nothing is left to end). It stays
        // until the clerk is told, should this run end before he is. Not
        // written, it is told pending, never done: the next recovery finds
        // it named.
        const QString etapaAntes = f.etapa;
        QString destino;
        try {
            destino = CExportImport::nombrarEnvio(envio, f, m_carpeta, false, [this](const char* e) {
                if (std::strcmp(e, "nombrado") == 0) {
                    f.etapa = QLatin1String(EnviosEnCurso::kCompletado);
                    f.completadoEn = PuestoEnvio::idTemporales(m_rutaBD);
                    EnviosEnCurso::guardar(
                        *gdbDatos, f,
                        {QStringLiteral("Etapa"), QStringLiteral("Envio"), QStringLiteral("CompletadoEn")},
                        f.reclamado);
                }
                if (CExportImport::alPaso())
                    CExportImport::alPaso()(e);
            });
        } catch (const CExportImport::NombradoSinAnotar&) {
            f.etapa = etapaAntes;
            throw;
        }
        if (destino.isEmpty()) {
            QFile::remove(envio.ruta());
            return marcar(LoadResString(f.elegido ? MotivoElegidoCambiado : MotivoNombreOcupado)
                              .arg(QDir::toNativeSeparators(f.envio)));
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
            if (std::optional<Desenlace> d = otraCarpeta(m_temporal, f.idCarpeta, m_idEnvio.cambio))
                return *d;
            FicheroEnvioTemporal& copia = *m_copiaTemporal.fichero;
            auto envio = std::make_unique<FicheroEnvioTemporal>(QDir(m_carpeta).filePath(f.raiz + f.extension),
                                                                 PuestoEnvio::idTemporales(m_rutaBD));
            // The folder may have been replaced since it was checked: the
            // new file is in the very folder its export wrote in only while
            // the folder at that path is that one and holds it under its
            // name. The naming then finds it only there.
            if (std::optional<Desenlace> d = otraCarpeta(envio->ruta(), f.idCarpeta, m_idEnvio.cambio))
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
            m_envio.mirada = {Contenido::Propio};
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
        const EnSuCarpeta en = enSuCarpeta(carpeta);
        switch (en.mirada.contenido) {
        case Contenido::Propio:
            if (m_copiaNombrada.isEmpty())
                if (std::optional<Desenlace> d = otraCarpeta(m_temporalCopia, f.idCarpetaCopia, m_idCopia.cambio))
                    return *d;
            return Desenlace::yaNombrado(en.ruta);
        case Contenido::SinConfirmar:
            return marcar(LoadResString(MotivoSinConfirmarNombrado));
        case Contenido::SinMirar:
            // A file or the folder that could not be looked at may be its
            // own: nothing is concluded.
            return en.ruta == carpeta
                       ? Desenlace::sinAlcance(LoadResString(MotivoCarpeta)
                                                   .arg(QDir::toNativeSeparators(carpeta), razon(en.mirada.error)))
                       : sinMirar(en.ruta, en.mirada);
        case Contenido::Otro:
        case Contenido::Nada:
            break;
        }
        if (std::optional<Desenlace> d = otraCarpeta(m_temporal, f.idCarpeta, m_idEnvio.cambio))
            return *d;
        if (m_copiaNombrada.isEmpty()) {
            if (std::optional<Desenlace> d = otraCarpeta(m_temporalCopia, f.idCarpetaCopia, m_idCopia.cambio))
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

    /// What the folder `carpeta` holds of the send, as one look at each of
    /// its files tells.
    struct EnSuCarpeta {
        Mirada mirada; ///< the best found: Propio, else SinMirar, else SinConfirmar, else Otro or Nada
        QString ruta;  ///< the file it was found in (the folder for one that cannot be read)
    };
    /// The send's own file under a name of the folder `carpeta`; else a file
    /// that could not be looked at, or one with its bytes that cannot be
    /// confirmed. Only files of the send's size are read; its history copy,
    /// which holds them too, is not one.
    EnSuCarpeta enSuCarpeta(const QString& carpeta) const
    {
        // A row that names no temporary file knows no folder to look in.
        if (m_temporal.isEmpty())
            return {{Contenido::Nada}, QString()};
        if (const int error = ArchivosEnvio::alcanzarCarpeta(carpeta))
            return {{Contenido::SinMirar, error}, carpeta};
        // A listing that fails proves nothing: the folder could not be
        // looked at, whatever it holds.
        QStringList nombres;
        if (const int error = ArchivosEnvio::listar(carpeta, nombres))
            return {{Contenido::SinMirar, error}, carpeta};
        const QStringList partes = f.huella.split(QLatin1Char(':'));
        const qint64 tamano = (partes.value(0) == QLatin1String("entero") ? partes.value(1) : partes.value(0)).toLongLong();
        const QDir dir(carpeta);
        EnSuCarpeta hallado{{Contenido::Nada}, QString()};
        const auto peso = [](Contenido c) {
            switch (c) {
            case Contenido::Propio:
                return 3;
            case Contenido::SinMirar:
                return 2;
            case Contenido::SinConfirmar:
                return 1;
            case Contenido::Otro:
            case Contenido::Nada:
                break;
            }
            return 0;
        };
        for (const QString& nombre : std::as_const(nombres)) {
            const QString ruta = dir.filePath(nombre);
            if (ruta == m_copia || ruta == m_copiaNombrada)
                continue;
            // A file whose size cannot be had may be its own.
            struct stat st {};
            Mirada m;
            if (::lstat(ArchivosEnvio::nativa(ruta).constData(), &st) != 0) {
                if (errno == ENOENT || errno == ENOTDIR)
                    continue;
                m = {Contenido::SinMirar, errno};
            } else if (!S_ISREG(st.st_mode) || qint64(st.st_size) != tamano) {
                continue;
            } else {
                m = FicheroEnvioTemporal::examinar(ruta, m_idEnvio, f.huella);
            }
            // Another file that holds its bytes (put back from a backup,
            // copied) may be the very one the bank received or not.
            if (m.contenido == Contenido::Otro && !m.cambiado && !f.huella.isEmpty()) {
                const QString bytes = FicheroEnvioTemporal::huella(ruta);
                if (bytes.isEmpty())
                    m = {Contenido::SinMirar, EIO};
                else if (bytes == f.huella)
                    m = {Contenido::SinConfirmar};
            }
            if (peso(m.contenido) > peso(hallado.mirada.contenido))
                hallado = {m, ruta};
            if (m.contenido == Contenido::Propio)
                break;
        }
        return hallado;
    }

    /// The folder of `ruta`, where its export wrote in the folder of
    /// identity `registrada` (its row's; "" for a row of an earlier build)
    /// a file made at `escritoEn` (0 when unknown): pending with its way
    /// out, naming it, when it is not that folder now (an empty mount point,
    /// a folder made again, another file system) or cannot be looked at.
    static std::optional<Desenlace> otraCarpeta(const QString& ruta, const QString& registrada, qint64 escritoEn)
    {
        if (ruta.isEmpty())
            return std::nullopt;
        const QString carpeta = QFileInfo(ruta).absolutePath();
        const Mirada m = FicheroEnvioTemporal::examinarCarpeta(carpeta, Identidad::leer(registrada), escritoEn);
        switch (m.contenido) {
        case Contenido::Propio:
        case Contenido::SinConfirmar:
            return std::nullopt;
        case Contenido::Nada:
        case Contenido::SinMirar:
            // Either way the folder may never come back: the clerk may end it.
            return Desenlace::sinAlcance(
                LoadResString(MotivoCarpeta).arg(QDir::toNativeSeparators(carpeta), razon(m.error)));
        case Contenido::Otro:
            // The folder it wrote in is not there, or not mounted there.
            return Desenlace::sinAlcance(
                LoadResString(MotivoOtraCarpeta).arg(QDir::toNativeSeparators(carpeta)));
        }
        return std::nullopt;
    }

    /// A naming in two steps was under way: the link, then the temporary
    /// name's removal.
    Desenlace acabarEnlace()
    {
        // Stopped before its link, as the very mark its try left beside it
        // says: named now as any send whose file is still temporary.
        // A mark that cannot be looked at proves nothing either way: the
        // send waits. One that cannot be told from a copy put back (the
        // same bytes on another node, no birth) proves nothing for good:
        // doubt, as if there were none.
        const Mirada marca = m_envio.mirada.contenido == Contenido::Propio
                                 ? m_envio.fichero->sinEnlazar(f.token, f.intento.section(QLatin1Char('@'), 0, 0),
                                                               f.intento.section(QLatin1Char('@'), 1))
                                 : Mirada{Contenido::Nada};
        switch (marca.contenido) {
        case Contenido::SinMirar:
            return sinMirar(m_temporal, marca);
        case Contenido::SinConfirmar:
        case Contenido::Propio:
        case Contenido::Otro:
        case Contenido::Nada:
            break;
        }
        if (marca.contenido == Contenido::Propio) {
            const QString nombrado = rutaDesdeEstaBD(f.envio, f, m_rutaBD);
            const Mirada alli = FicheroEnvioTemporal::examinar(nombrado, m_idEnvio, f.huella);
            switch (alli.contenido) {
            case Contenido::Nada:
            case Contenido::Otro:
                // Its file has one name: a naming of this run cut short (an
                // exchange with the file at the clerk's name) is judged as
                // such next time, not as a link's.
                f.etapa.clear();
                CExportImport::guardarFila(f, {QStringLiteral("Etapa")});
                return nombrar();
            case Contenido::SinMirar:
                return sinMirar(nombrado, alli);
            case Contenido::Propio:
            case Contenido::SinConfirmar:
                break;
            }
        }
        nombrarCopia();
        // Its row read again under the write lock, held while its temporary
        // name goes: ended or claimed elsewhere, it is theirs as it is.
        CExportImport::CerrojoFila cerrojo(f);
        const QString nombrado = rutaDesdeEstaBD(f.envio, f, m_rutaBD);
        const Mirada alli = FicheroEnvioTemporal::examinar(nombrado, m_idEnvio, f.huella);
        switch (alli.contenido) {
        case Contenido::Propio:
            if (m_envio.fichero)
                QFile::remove(m_envio.fichero->ruta());
            return Desenlace::yaNombrado(nombrado);
        case Contenido::SinMirar:
            // The name may hold it: nothing is concluded, nothing removed.
            cerrojo.soltar();
            return sinMirar(nombrado, alli);
        case Contenido::SinConfirmar:
            cerrojo.soltar();
            return marcar(LoadResString(MotivoSinConfirmarNombrado));
        case Contenido::Otro:
        case Contenido::Nada:
            break;
        }
        switch (m_envio.mirada.contenido) {
        case Contenido::Nada:
            cerrojo.soltar();
            return ausente();
        case Contenido::Propio:
            // It may have had its name and been taken away since: made
            // again it would be a second send. Another file under its one
            // name, or a mark that may be the very one touched since, is
            // told as doubt, not as a link made.
            QFile::remove(m_envio.fichero->ruta());
            cerrojo.soltar();
            if (alli.contenido == Contenido::Otro && !alli.cambiado)
                return marcar(LoadResString(MotivoNombreOcupado).arg(QDir::toNativeSeparators(f.envio)));
            return marcar(LoadResString(marca.cambiado || marca.contenido == Contenido::SinConfirmar
                                            ? MotivoMarcaSinConfirmar
                                            : MotivoPudoTenerNombre));
        case Contenido::Otro:
        case Contenido::SinConfirmar:
            cerrojo.soltar();
            return marcar(motivoAjeno(m_envio.mirada));
        case Contenido::SinMirar:
            break;
        }
        cerrojo.soltar();
        return *sinTomar(m_envio, m_temporal);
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
        const Mirada suya = FicheroEnvioTemporal::examinar(elegido, m_idEnvio, f.huella);
        switch (suya.contenido) {
        case Contenido::SinMirar:
            cerrojo.soltar();
            return sinMirar(elegido, suya);
        case Contenido::SinConfirmar:
            cerrojo.soltar();
            nombrarCopia();
            return marcar(LoadResString(MotivoSinConfirmarNombrado));
        case Contenido::Propio:
        case Contenido::Otro:
        case Contenido::Nada:
            break;
        }
        if (suya.contenido == Contenido::Propio) {
            // A copy of the send under the temporary name (put back from a
            // backup) never goes out under his name in its place.
            if (m_envio.mirada.contenido != Contenido::Nada && FicheroEnvioTemporal::huella(m_temporal) == f.huella)
                return Desenlace::yaNombrado(elegido);
            using Fin = FicheroEnvioTemporal::FinSustitucion;
            Fin fin = Fin::SinMirar;
            try {
                fin = FicheroEnvioTemporal::acabarSustitucion(m_temporal, elegido, f.sustituible);
            } catch (const FicheroEnvioTemporal::Fallo& fallo) {
                // Another file came out and could not get his name back (a
                // file system reached from here that cannot exchange two
                // files, or one that answered an error): the send file was
                // just seen under its name, so it is never marked for that.
                // A run that can give the name back ends it. A right this
                // user lacks or a folder gone are told as anywhere else.
                if (fallo.error == EPERM || fallo.error == EACCES || fallo.error == ENOENT || fallo.error == ENOTDIR)
                    throw;
                cerrojo.soltar();
                return Desenlace::pendiente(fallo.description());
            }
            switch (fin) {
            case Fin::Nombrado:
                return Desenlace::yaNombrado(elegido);
            case Fin::SinMirar:
                cerrojo.soltar();
                return sinMirar(m_temporal, {Contenido::SinMirar, EIO});
            case Fin::Dudoso: {
                // What is under the temporary name may have come out of his
                // name or not: never given his name, which the send keeps,
                // and kept beside it, where no clean-up removes it, for the
                // clerk to look at. Until it can be moved the send waits.
                const QString queda = FicheroEnvioTemporal::dejarDudoso(m_temporal, elegido);
                if (queda.isEmpty()) {
                    cerrojo.soltar();
                    return sinMirar(m_temporal, {Contenido::SinMirar, EIO});
                }
                Desenlace d = Desenlace::yaNombrado(elegido);
                d.motivo = LoadResString(TextoApartado)
                               .arg(QDir::toNativeSeparators(elegido), QDir::toNativeSeparators(queda));
                return d;
            }
            case Fin::Devuelto:
                break;
            }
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
            && FicheroEnvioTemporal::acabarSustitucion(m_temporal, elegido, f.sustituible)
                   == FicheroEnvioTemporal::FinSustitucion::Nombrado)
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

PasosRecuperacion::Decision PasosRecuperacion::decidir(Fila& f, const Vista& v, const QString& rutaBD)
{
    Decision r;
    r.propia = dePropia(f, v);
    Desenlace& d = r.desenlace;
    if (!r.propia) {
        // Its files are the other database's: nothing of them is named
        // or removed from here. A row of the database this one may be,
        // whose place cannot be looked at, waits with its way out while
        // its folders cannot be seen either: marked now, the clerk could
        // not hear where its history copy is.
        const QString fuera = f.maquina == v.fichero.maquina && PuestoEnvio::lugarIncierto(f.rutaBD)
                                  ? carpetaFuera(f, rutaBD)
                                  : QString();
        if (!fuera.isEmpty()) {
            d = Desenlace::sinAlcance(fuera);
            return r;
        }
        d.tipo = Desenlace::Tipo::Marcar;
        // Told done in the original, maybe long ago: never told done here
        // as the original's file. Its row leaves that stage to be marked.
        if (f.etapa == QLatin1String(EnviosEnCurso::kCompletado)) {
            try {
                f.etapa.clear();
                CExportImport::guardarFila(f, {QStringLiteral("Etapa")});
            } catch (const CExportImport::FilaAjena& a) {
                r.ajena = a.estado;
            } catch (const Failure& fallo) {
                d = Desenlace::pendiente(fallo.description());
            }
        }
    } else {
        try {
            d = CExportImport::completarEnvio(f, rutaBD);
        } catch (const CExportImport::NombradoSinAnotar& n) {
            d = Desenlace::pendiente(LoadResString(MotivoNombradoSinAnotar)
                                         .arg(QDir::toNativeSeparators(n.ruta), sinPuntoFinal(n.description())));
        } catch (const CExportImport::FilaAjena& a) {
            r.ajena = a.estado;
        } catch (const FicheroEnvioTemporal::NombreSinConfirmar&) {
            // A file with its bytes under its name that cannot be confirmed:
            // it may have reached the bank. Marked, nothing removed.
            d = Desenlace::marcar(LoadResString(MotivoSinConfirmarNombrado), copiaDondeEsta(f, rutaBD));
        } catch (const FicheroEnvioTemporal::NombreIncierto& n) {
            // Its send file may have its name: looked at again next time.
            d = Desenlace::pendiente(n.description());
        } catch (const FicheroEnvioTemporal::MarcaSinHacer& m) {
            // Stopped before its stage was noted, nothing linked: named by a
            // later run that can make the mark.
            d = Desenlace::pendiente(m.description());
        } catch (const FicheroEnvioTemporal::Fallo& fallo) {
            // A right this user lacks is another's to use: the send
            // waits for him, and no send of this run starts before. A
            // folder gone meanwhile is no file that was named, and an error
            // that may pass changes nothing: tried again next time. Anything
            // else leaves it without its file.
            if (FicheroEnvioTemporal::pasajero(fallo.error))
                d = Desenlace::pendiente(fallo.description());
            else if (fallo.error == EPERM || fallo.error == EACCES)
                d = Desenlace::pendiente(fallo.description(),
                                         propietario(rutaDesdeEstaBD(f.temporal, f, rutaBD)));
            else if (fallo.error == ENOENT || fallo.error == ENOTDIR)
                d = Desenlace::sinAlcance(fallo.description());
            else
                d = Desenlace::marcar(fallo.description());
        } catch (const Failure& fallo) {
            // The database busy meanwhile: left for the next run, whose
            // naming starts again from the same files.
            d = fallo.source() == kFuenteBD ? Desenlace::pendiente(fallo.description())
                                            : Desenlace::marcar(fallo.description());
        }
    }
    return r;
}
