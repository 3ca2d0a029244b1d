// The recovery acts: what became of a send written back to its row, and the
// one marking of a send left without its send file.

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

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace recuperacion;

namespace {

/// Whether the folder `carpeta` is where the send's files are kept: the
/// one the export wrote in, by its identity as the row `registrada` notes it
/// (a row of an earlier build does not know it), or the one that holds one
/// of the send's files `suyos` now (put back there from a backup). An empty
/// folder in its place is neither.
bool carpetaDelEnvio(const QString& carpeta, const QString& registrada, const QStringList& suyos)
{
    if (carpeta.isEmpty())
        return false;
    switch (FicheroEnvioTemporal::examinarCarpeta(carpeta, Identidad::leer(registrada)).contenido) {
    case FicheroEnvioTemporal::Contenido::Propio:
        return true;
    case FicheroEnvioTemporal::Contenido::Nada:
    case FicheroEnvioTemporal::Contenido::SinMirar:
        return false;
    case FicheroEnvioTemporal::Contenido::Otro:
    case FicheroEnvioTemporal::Contenido::SinConfirmar:
        break;
    }
    if (ArchivosEnvio::alcanzarCarpeta(carpeta) != 0)
        return false;
    return std::any_of(suyos.cbegin(), suyos.cend(), [&carpeta](const QString& r) {
        return !r.isEmpty() && QFileInfo(r).absolutePath() == carpeta && QFileInfo(r).isFile();
    });
}

/// Leaves the mark file of the send of `f`, a send of this database marked
/// as having no send file, where another copy of the database or one put
/// back from a backup finds it: beside its history copy, else beside its
/// send file's place, only in a folder known to hold them
/// (carpetaDelEnvio). `copia` is where its history copy is, as the clerk
/// was told. False when neither folder is: the database alone keeps it.
bool dejarMarca(const Fila& f, const QString& copia, const QString& rutaBD)
{
    const QString junto = rutaDesdeEstaBD(f.copia, f, rutaBD);
    const QString temporalCopia = rutaDesdeEstaBD(f.temporalCopia, f, rutaBD);
    const QString envio = rutaDesdeEstaBD(f.temporal, f, rutaBD);
    if (!junto.isEmpty()
        && carpetaDelEnvio(QFileInfo(junto).absolutePath(), f.idCarpetaCopia, {junto, temporalCopia, copia})
        && marcarSinEnvio(junto).isEmpty())
        return true;
    return !envio.isEmpty() && carpetaDelEnvio(QFileInfo(envio).absolutePath(), f.idCarpeta, {envio})
           && marcarSinEnvio(envio).isEmpty();
}

/// Whether a mark file of the send of `f` is beside its history copy or
/// beside its send file's place, as this run reaches them.
bool conMarca(const Fila& f, const QString& rutaBD)
{
    for (const QString& ruta : {f.copia, f.temporal}) {
        const QString aqui = rutaDesdeEstaBD(ruta, f, rutaBD);
        if (!aqui.isEmpty() && QFileInfo::exists(CHistoricosCtrl::marcaSinEnvio(aqui)))
            return true;
    }
    return false;
}

} // namespace

namespace recuperacion {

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
    s.soloEnBase = !dejarMarca(f, s.copia, rutaBD);
    return s;
}

} // namespace recuperacion

void PasosRecuperacion::guardar(Fila& f, Decision& r, const Vista& v)
{
    // Only what it changed is written, and only while the row is still its
    // own: a mark or a claim made meanwhile stays. A send file named stays
    // named and is told all the same.
    if (r.ajena)
        return;
    if (CExportImport::alPaso())
        CExportImport::alPaso()("devuelta");
    // Whether its row already says it is done, as committed.
    const bool anotado = f.etapa == QLatin1String(EnviosEnCurso::kCompletado);
    try {
        TransaccionBD t;
        EnviosEnCurso::Estado estado = EnviosEnCurso::Estado::Suya;
        QStringList* porDecir = CExportImport::filasPorDecir();
        switch (r.desenlace.tipo) {
        case Desenlace::Tipo::Hecho:
        case Desenlace::Tipo::Terminado:
            // One the clerk is to be told of says so until he is: should
            // this run end first, the next logon tells it.
            if (porDecir && !r.desenlace.ruta.isEmpty()) {
                f.etapa = QLatin1String(EnviosEnCurso::kCompletado);
                f.envio = r.desenlace.ruta;
                f.completadoEn = PuestoEnvio::idTemporales(gdbDatos->ruta());
                estado = EnviosEnCurso::guardar(
                    *gdbDatos, f, {QStringLiteral("Etapa"), QStringLiteral("Envio"), QStringLiteral("CompletadoEn")},
                    v.proceso);
                if (estado == EnviosEnCurso::Estado::Suya)
                    *porDecir << f.token;
                break;
            }
            EnviosEnCurso::quitar(*gdbDatos, f.token, v.proceso);
            break;
        case Desenlace::Tipo::Marcar:
            // The name it took or would have taken, kept for no other send
            // to take; the mark itself next, as every marking is, while the
            // claim is still this process's.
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
            r.ajena = estado;
    } catch (const Failure& fallo) {
        // Its row stays claimed by this process, which takes it again at its
        // next recovery. A send whose row already says it is done is done
        // all the same; any other is told pending, never done on a write
        // that failed: once its file went to the bank, its row would have it
        // marked. One pending keeps its own reason.
        switch (r.desenlace.tipo) {
        case Desenlace::Tipo::Hecho:
        case Desenlace::Tipo::Terminado:
            if (anotado)
                break;
            [[fallthrough]];
        case Desenlace::Tipo::Marcar:
            r.desenlace = Desenlace::pendiente(fallo.description());
            break;
        case Desenlace::Tipo::Pendiente:
            break;
        }
    }
}

void PasosRecuperacion::dejarMarcas(const Vista& v, const QString& rutaBD)
{
    // A send marked while neither of its folders could be seen has its
    // mark in the database alone, and its temporary files may still be in
    // the folder its export wrote in: once that folder is back, the mark
    // goes there, or a database put back from a backup would write the send.
    // Nothing new for the clerk: he was told when it was marked.
    std::vector<Fila> filas;
    try {
        filas = EnviosEnCurso::leer(*gdbDatos);
    } catch (const Failure&) {
        // Unread now: the next recovery sees them.
        return;
    }
    for (const Fila& f : filas)
        if (f.etapa == QLatin1String(EnviosEnCurso::kMarcado) && dePropia(f, v) && !conMarca(f, rutaBD))
            dejarMarca(f, f.copiaEn, rutaBD);
}

PasosRecuperacion::Marcado PasosRecuperacion::marcar(const Fila& f, const Decision& r, const Vista& v,
                                                     const QString& rutaBD)
{
    Marcado m;
    const Desenlace& d = r.desenlace;
    if (r.ajena || d.tipo != Desenlace::Tipo::Marcar)
        return m;
    try {
        m.sinFichero = marcarEnvio(f, v.proceso, d.motivo, d.copia, rutaBD, r.propia);
    } catch (const Failure& fallo) {
        // Its row stays claimed by this process, which takes it again at its
        // next recovery.
        m.fallo = fallo.description();
        return m;
    }
    if (!m.sinFichero) {
        // Ended by a clerk or claimed by another process meanwhile: told as
        // it is now. One finished elsewhere is gone.
        try {
            m.estado = EnviosEnCurso::estado(*gdbDatos, f.token, v.proceso);
        } catch (const Failure&) {
            // Unknown now: the next recovery sees it.
        }
    }
    return m;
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
