// The recovery claims: whose each row of the journal is, and the rows this
// run takes, claimed in a write transaction.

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

#include <QDeadlineTimer>
#include <QSet>
#include <QThread>

using namespace recuperacion;

namespace {

// Another process of this machine at work on a send is waited for this long
// before an export tells it, in ms, looking again every kPausaReclamo ms.
constexpr int kEsperaReclamo = 3000;
constexpr int kPausaReclamo = 50;
// How many times the rows are read again when another recovery claimed one
// of them first.
constexpr int kRondasReclamo = 3;

/// What the recovery of this run does with a row of the journal.
enum class QueHacer {
    Tomar,  ///< claims it, to finish it (or, the original's row in a copy, to mark it)
    Dejar,  ///< leaves it silently: marked, or this process's own at work
    Avisar, ///< leaves it to whoever holds it, and tells it
};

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

/// What this run's recovery, at work on the sends `enMarcha`, does with the
/// row `fila`; for a row it tells, why it waits (`motivo`), and whether a
/// process of this machine is at work on it (`enCurso`).
QueHacer queHacerCon(const Fila& fila, const Vista& v, const QSet<QString>& enMarcha, QString& motivo,
                     bool& enCurso)
{
    if (fila.etapa == QLatin1String(EnviosEnCurso::kMarcado))
        return QueHacer::Dejar;
    if (fila.reclamado == v.proceso && enMarcha.contains(fila.token))
        return QueHacer::Dejar;
    // The original's row in a copy: marked here, its files left alone.
    if (!dePropia(fila, v))
        return QueHacer::Tomar;
    // Another workstation's send on this database: that workstation
    // finishes it, and until then this one waits. One it completed is its
    // to tell.
    if (!deEstePuesto(fila, v)) {
        if (fila.etapa == QLatin1String(EnviosEnCurso::kCompletado))
            return QueHacer::Dejar;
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
    // A send completed by a process still at work tells its own clerk: it
    // holds nothing back.
    if (fila.etapa == QLatin1String(EnviosEnCurso::kCompletado))
        return QueHacer::Dejar;
    enCurso = local;
    const QStringList partes = fila.reclamado.split(QLatin1Char(' '));
    motivo = LoadResString(local ? MotivoOtroProceso : MotivoOtraMaquina).arg(partes.value(partes.size() - 2), maquina);
    return QueHacer::Avisar;
}

/// The rows of the journal this run (at work on the sends `enMarcha`) takes,
/// as it reads them now; those it leaves to whoever holds them go to
/// `avisos`. Who the database is, a move
/// or a copy noted first (once, `reconocida`): the rows and the temporary
/// files are told apart by it. A claim of another process here that is at
/// work on its row is waited for until `plazo` (two exports started
/// together); one that does not end by then is told. The database's
/// failures are raised.
std::vector<Fila> leerFilas(Vista& v, const QString& rutaBD, const QSet<QString>& enMarcha, bool& reconocida,
                            const QDeadlineTimer& plazo, QList<RecuperacionEnvios::Pendiente>& avisos)
{
    for (;;) {
        // A database that never recorded a send is left as it is.
        const bool conDiario = EnviosEnCurso::hayTabla(*gdbDatos);
        if (!reconocida) {
            v.base = PuestoEnvio::reconocer(*gdbDatos, rutaBD, conDiario);
            reconocida = true;
        }
        if (conDiario)
            EnviosEnCurso::crearTabla(*gdbDatos);
        const std::vector<Fila> filas = EnviosEnCurso::leer(*gdbDatos);
        std::vector<Fila> tomadas;
        avisos.clear();
        bool esperar = false;
        for (const Fila& f : filas) {
            QString motivo;
            bool enCurso = false;
            switch (queHacerCon(f, v, enMarcha, motivo, enCurso)) {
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
            return tomadas;
        QThread::msleep(kPausaReclamo);
    }
}

} // namespace

namespace recuperacion {

bool dePropia(const Fila& fila, const Vista& v)
{
    if (!fila.idBD.isEmpty() && !v.base.id.isEmpty())
        return fila.idBD == v.base.id;
    return PuestoEnvio::IdentidadBD{fila.maquina, fila.identidadBD, fila.rutaBD}.esLaMisma(v.fichero);
}

bool deOtroId(const Fila& fila, const QString& rutaBD)
{
    const QString id = FicheroEnvioTemporal::idBaseDatosDe(fila.temporal.isEmpty() ? fila.temporalCopia : fila.temporal);
    return !id.isEmpty() && id != PuestoEnvio::idTemporales(rutaBD) && id != PuestoEnvio::idTemporalesAnterior(rutaBD);
}

bool completadoEnOtra(const Fila& fila, const QString& rutaBD)
{
    return deOtroId(fila, rutaBD) && fila.completadoEn != PuestoEnvio::idTemporales(rutaBD);
}

} // namespace recuperacion

std::optional<std::vector<PasosRecuperacion::Fila>>
PasosRecuperacion::reclamar(Vista& v, const QString& rutaBD, bool acceso, RecuperacionEnvios& hecho)
{
    const QDeadlineTimer plazo(acceso ? kEsperaAcceso : kEsperaReclamo);
    bool reconocida = false;
    QList<RecuperacionEnvios::Pendiente> avisos;
    QList<RecuperacionEnvios::Pendiente> sinReclamar;
    std::vector<Fila> tomadas;
    std::vector<Fila> perdidas;
    for (int ronda = 1;; ++ronda) {
        perdidas.clear();
        try {
            tomadas = leerFilas(v, rutaBD, CExportImport::enMarcha(), reconocida, plazo, avisos);
        } catch (const Failure& f) {
            // Which sends are in progress is unknown: nothing is changed,
            // and the next logon or export tries again.
            hecho.sinComprobar = f.description();
            return std::nullopt;
        }
        if (tomadas.empty())
            break;
        if (CExportImport::alPaso())
            CExportImport::alPaso()("leidas");
        // Another recovery may claim a row between its read and this claim,
        // to finish or mark it: the row is looked at again as it is then,
        // its claim waited for or told as any other, never passed over (a
        // new send written meanwhile could take the name it is to keep).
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
                    perdidas.push_back(f);
                }
            }
            t.commit();
            tomadas = std::move(reclamadas);
        } catch (const Failure& f) {
            for (const Fila& p : tomadas)
                sinReclamar << RecuperacionEnvios::Pendiente{
                    .fecha = p.fecha, .remesas = p.descripciones, .motivo = f.description(), .token = p.token};
            tomadas.clear();
            break;
        }
        if (perdidas.empty() || ronda == kRondasReclamo)
            break;
    }
    // Lost at every try: whoever took it finishes it, and until then it is
    // told.
    for (const Fila& p : perdidas)
        sinReclamar << RecuperacionEnvios::Pendiente{.fecha = p.fecha,
                                                     .remesas = p.descripciones,
                                                     .motivo = LoadResString(MotivoTomadoAlCompletar),
                                                     .token = p.token};
    hecho.pendientes << avisos << sinReclamar;
    return tomadas;
}
