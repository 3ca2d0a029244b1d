// The recovery tells the clerk what became of each send, and asks him
// whether to end one that cannot be finished.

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

#include "MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

using namespace recuperacion;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

/// The send file the send of `f` was given elsewhere: its very file under a
/// name in the folder its export wrote in; "" when it is not seen from here.
QString nombradoFuera(const Fila& f, const QString& rutaBD)
{
    const QString temporal = rutaDesdeEstaBD(f.temporal, f, rutaBD);
    const Identidad escrita = Identidad::leer(f.temporalId);
    if (temporal.isEmpty() || !escrita.valida())
        return QString();
    const QDir carpeta(QFileInfo(temporal).absolutePath());
    // Only its very file tells who completed it: a file that cannot be
    // looked at or confirmed is not said to be its.
    for (const QString& nombre : carpeta.entryList(QDir::Files, QDir::Name)) {
        const QString ruta = carpeta.filePath(nombre);
        switch (FicheroEnvioTemporal::examinar(ruta, escrita, f.huella).contenido) {
        case FicheroEnvioTemporal::Contenido::Propio:
            return ruta;
        case FicheroEnvioTemporal::Contenido::Otro:
        case FicheroEnvioTemporal::Contenido::Nada:
        case FicheroEnvioTemporal::Contenido::SinConfirmar:
        case FicheroEnvioTemporal::Contenido::SinMirar:
            break;
        }
    }
    return QString();
}

/// Whether the send of `f` is still recorded: its history row, with its
/// first remittance.
bool registrado(const Fila& f)
{
    return gdbDatos
               ->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdHistorico = ? AND IdRemesa = ?"),
                          {f.historico, qint64(f.remesas.value(0).trimmed().toDouble())})
               .value(0)
               .toLongLong()
           > 0;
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
    switch (FicheroEnvioTemporal::examinarCarpeta(nueva, Identidad::leer(p.idCarpeta)).contenido) {
    case FicheroEnvioTemporal::Contenido::Propio:
        return t;
    case FicheroEnvioTemporal::Contenido::SinConfirmar:
        // A row of an earlier build does not know its folder: one at its
        // place is taken for it.
        if (enSuSitio)
            return t;
        break;
    case FicheroEnvioTemporal::Contenido::Otro:
    case FicheroEnvioTemporal::Contenido::Nada:
    case FicheroEnvioTemporal::Contenido::SinMirar:
        // Not known to be that folder: he is warned.
        break;
    }
    return t + (enSuSitio ? LoadResString(TextoOtraCarpetaEnSuSitio)
                          : LoadResString(TextoOtraCarpeta).arg(QDir::toNativeSeparators(p.carpeta)));
}

} // namespace

namespace recuperacion {

QString sinPuntoFinal(const QString& motivo)
{
    QString m = motivo.trimmed();
    while (m.endsWith(QLatin1Char('.')))
        m.chop(1);
    return m;
}

QString frasesMotivo(const QString& motivo)
{
    const QString m = sinPuntoFinal(motivo);
    return m.isEmpty() ? QString() : LoadResString(TextoMotivo).arg(m);
}

QString cualEnvio(const QDate& fecha, const QStringList& remesas)
{
    QString t = LoadResString(TextoElEnvio);
    if (fecha.isValid())
        t += LoadResString(TextoDelDia).arg(fecha.toString(QStringLiteral("dd/MM/yyyy")));
    if (!remesas.isEmpty())
        t += LoadResString(TextoDeLasRemesas).arg(remesas.join(QStringLiteral(", ")));
    return t;
}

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
                                                      .token = fila.token};
}

} // namespace recuperacion

void PasosRecuperacion::contar(const Fila& f, const Decision& r, const Marcado& m, const Vista& v,
                               const QString& rutaBD, RecuperacionEnvios& hecho)
{
    if (r.ajena) {
        contarAjena(f, *r.ajena, rutaBD, hecho);
        return;
    }
    const Desenlace& d = r.desenlace;
    switch (d.tipo) {
    case Desenlace::Tipo::Hecho:
        // Found named by a process that ended before it told anyone (its
        // row stayed), or under an id this database no longer has: another
        // file that keeps that id (another copy of a backup, the original
        // before it was put back or moved) may have named it. Either way
        // this clerk would never hear of it.
        if (!d.ruta.isEmpty())
            hecho.terminados << RecuperacionEnvios::Terminado{
                .ruta = d.ruta,
                .copiaQueFalta = {},
                .fecha = f.fecha,
                .remesas = f.descripciones,
                .aviso = d.motivo,
                .otraCopia = completadoEnOtra(f, rutaBD),
                .token = f.token};
        break;
    case Desenlace::Tipo::Terminado:
        hecho.terminados << RecuperacionEnvios::Terminado{d.ruta, d.copiaQueFalta, f.fecha, f.descripciones,
                                                           d.motivo, false, f.token};
        break;
    case Desenlace::Tipo::Pendiente:
        hecho.pendientes << RecuperacionEnvios::Pendiente{.fecha = f.fecha,
                                                          .remesas = f.descripciones,
                                                          .motivo = d.motivo,
                                                          .quien = d.quien,
                                                          .salida = d.salida,
                                                          .token = f.token,
                                                          .carpeta = carpetaEscrita(f, rutaBD),
                                                          .idCarpeta = f.idCarpeta};
        break;
    case Desenlace::Tipo::Marcar:
        if (m.fallo) {
            hecho.pendientes << RecuperacionEnvios::Pendiente{
                .fecha = f.fecha, .remesas = f.descripciones, .motivo = *m.fallo, .token = f.token};
            break;
        }
        if (!m.sinFichero) {
            if (m.estado == EnviosEnCurso::Estado::Marcada || m.estado == EnviosEnCurso::Estado::Ajena)
                contarAjena(f, m.estado, rutaBD, hecho);
            break;
        }
        if (!r.propia) {
            hecho.deOtraBase << RecuperacionEnvios::DeOtraBase{
                f.fecha, f.descripciones, f.rutaBD, f.maquina != v.fichero.maquina, m.sinFichero->copia,
                f.maquina == v.fichero.maquina && PuestoEnvio::lugarIncierto(f.rutaBD), f.token};
            break;
        }
        hecho.sinFichero << *m.sinFichero;
        hecho.sinFichero.last().token = f.token;
        break;
    }
}

bool CExportImport::envioAsentado(const Fila& f, const RecuperacionEnvios& dicho)
{
    if (f.etapa == QLatin1String(EnviosEnCurso::kMarcado))
        return true;
    if (f.etapa != QLatin1String(EnviosEnCurso::kCompletado))
        return false;
    // Completed, but not confirmed as the very file it wrote: pending.
    return std::none_of(dicho.pendientes.cbegin(), dicho.pendientes.cend(),
                        [&f](const RecuperacionEnvios::Pendiente& p) { return p.token == f.token; });
}

bool CExportImport::puedeEmpezarEnvio(const RecuperacionEnvios& dicho, RecuperacionEnvios& porDecir)
{
    std::vector<Fila> filas;
    try {
        filas = EnviosEnCurso::leer(*gdbDatos);
    } catch (const Failure& f) {
        if (dicho.sinComprobar.isEmpty())
            porDecir.sinComprobar = f.description();
        return false;
    }
    const QString maquina = PuestoEnvio::IdentidadBD::de(gdbDatos->ruta()).maquina;
    bool libre = true;
    for (const Fila& f : filas) {
        if (envioAsentado(f, dicho))
            continue;
        // This process's own at work, which no recovery takes either; one
        // the recovery just named, whose row the database kept.
        if (enMarcha().contains(f.token)
            || std::any_of(dicho.terminados.cbegin(), dicho.terminados.cend(),
                           [&f](const RecuperacionEnvios::Terminado& t) { return t.token == f.token; }))
            continue;
        libre = false;
        const bool dicha =
            !dicho.sinComprobar.isEmpty()
            || std::any_of(dicho.pendientes.cbegin(), dicho.pendientes.cend(),
                           [&f](const RecuperacionEnvios::Pendiente& p) { return p.token == f.token; });
        if (dicha)
            continue;
        // Recorded since the recovery read the journal: a send being
        // written right now, told as the recovery tells one.
        QString motivo;
        if (!f.maquina.isEmpty() && f.maquina != maquina)
            motivo = LoadResString(MotivoOtroPuesto).arg(f.equipo.isEmpty() ? f.maquina : f.equipo);
        else if (!f.reclamado.isEmpty()) {
            const QStringList partes = f.reclamado.split(QLatin1Char(' '));
            motivo = LoadResString(MotivoOtroProceso)
                         .arg(partes.value(partes.size() - 2), PuestoEnvio::maquinaDe(f.reclamado));
        }
        porDecir.pendientes << RecuperacionEnvios::Pendiente{
            .fecha = f.fecha, .remesas = f.descripciones, .motivo = motivo, .token = f.token};
    }
    return libre;
}

QString RecuperacionEnvios::texto(bool sinExportar) const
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
    for (const Apartado& a : apartados)
        partes << LoadResString(TextoApartadoSinNombre)
                      .arg(QDir::toNativeSeparators(a.nombre), QDir::toNativeSeparators(a.ruta));
    if (!sinComprobar.isEmpty())
        partes << LoadResString(TextoSinComprobar) + frasesMotivo(sinComprobar) + LoadResString(TextoOtraVez);
    if (sinExportar)
        partes << LoadResString(TextoSinExportar);
    return partes.join(kCrLf + kCrLf);
}

QStringList*& CExportImport::filasPorDecir()
{
    static QStringList* filas = nullptr;
    return filas;
}

bool CExportImport::completarEnviosPendientesYAvisar(QWidget* ventana, Momento momento, const QString& carpetaNueva,
                                                     QStringList* terminadas, QStringList* completadas,
                                                     QStringList* marcadas)
{
    // The rows of the sends finished go once the clerk has been told.
    QStringList porDecir;
    RecuperacionEnvios hecho;
    {
        filasPorDecir() = &porDecir;
        const auto dichas = qScopeGuard([] { filasPorDecir() = nullptr; });
        hecho = completarEnviosPendientes(momento);
    }
    if (completadas)
        for (const RecuperacionEnvios::Terminado& t : std::as_const(hecho.terminados))
            if (!t.token.isEmpty())
                *completadas << t.token;
    if (marcadas) {
        for (const RecuperacionEnvios::SinFichero& m : std::as_const(hecho.sinFichero))
            if (!m.token.isEmpty())
                *marcadas << m.token;
        for (const RecuperacionEnvios::DeOtraBase& o : std::as_const(hecho.deOtraBase))
            if (!o.token.isEmpty())
                *marcadas << o.token;
    }
    // That he was told is a write of each row: one that fails leaves the
    // row as it was, to be told again, and he hears it could not be noted.
    const auto sinAnotar = [ventana](const Failure& fallo) {
        MsgBox::Show(LoadResString(TextoSinAnotarDicho).arg(sinPuntoFinal(fallo.description())), vb::vbExclamation,
                     MsgBox::tituloAplicacion(), ventana);
    };
    const auto quitarDichas = [&porDecir, &sinAnotar] {
        if (porDecir.isEmpty())
            return;
        try {
            TransaccionBD t;
            for (const QString& token : std::as_const(porDecir))
                EnviosEnCurso::quitar(*gdbDatos, token, PuestoEnvio::proceso());
            t.commit();
        } catch (const Failure& fallo) {
            // Their rows stay as named: the next recovery tells them again
            // while their files are the ones they wrote.
            sinAnotar(fallo);
        }
        porDecir.clear();
    };
    const bool alExportar = momento == Momento::Exportacion;
    // At an export a send with a way out is asked about next: whether a new
    // send may start is known, and told, once the answers are.
    const bool preguntar = alExportar
                           && std::any_of(hecho.pendientes.cbegin(), hecho.pendientes.cend(),
                                          [](const RecuperacionEnvios::Pendiente& p) { return p.salida; });
    bool libre = true;
    if (!preguntar) {
        RecuperacionEnvios sinDecir;
        libre = puedeEmpezarEnvio(hecho, sinDecir);
        hecho.pendientes << sinDecir.pendientes;
        if (hecho.sinComprobar.isEmpty())
            hecho.sinComprobar = sinDecir.sinComprobar;
    }
    if (hecho.vacia()) {
        quitarDichas();
        return libre;
    }
    const bool todoHecho = hecho.sinFichero.isEmpty() && hecho.pendientes.isEmpty() && hecho.deOtraBase.isEmpty()
                           && hecho.anteriores.isEmpty() && hecho.sinComprobar.isEmpty();
    MsgBox::Show(hecho.texto(alExportar && !libre), todoHecho ? vb::vbInformation : vb::vbExclamation,
                 MsgBox::tituloAplicacion(), ventana);
    quitarDichas();
    // His own file that stays aside is told once: its row notes it now.
    if (!hecho.apartados.isEmpty()) {
        try {
            TransaccionBD t;
            for (const RecuperacionEnvios::Apartado& a : std::as_const(hecho.apartados))
                if (!a.token.isEmpty())
                    EnviosEnCurso::anotarApartadoDicho(*gdbDatos, a.token, a.ruta);
            t.commit();
        } catch (const Failure& fallo) {
            // Not noted: the next recovery that still finds it aside tells
            // it again.
            sinAnotar(fallo);
        }
    }
    if (!preguntar)
        return libre;
    RecuperacionEnvios terminados;
    QList<RecuperacionEnvios::Pendiente> quedan;
    // Those another process took while he was asked: he hears they were
    // not ended.
    RecuperacionEnvios noTerminados;
    // What a Yes did instead, told with the rest.
    QStringList enVezDe;
    for (const RecuperacionEnvios::Pendiente& p : std::as_const(hecho.pendientes)) {
        if (!p.salida) {
            quedan << p;
            continue;
        }
        // Its row as it was when he was asked: where its files were.
        std::optional<Fila> antes;
        try {
            antes = EnviosEnCurso::leer(*gdbDatos, p.token);
        } catch (const Failure&) {
            // Unread: a send finished meanwhile is told without its file.
        }
        if (MsgBox::Show(LoadResString(PreguntaSalida).arg(cualEnvio(p.fecha, p.remesas))
                             + (carpetaNueva.isEmpty() ? QString() : dondeVa(p, carpetaNueva)),
                         vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, MsgBox::tituloAplicacion(), ventana)
            == vb::vbYes) {
            try {
                if (std::optional<RecuperacionEnvios::SinFichero> s = terminarSinConfirmar(p)) {
                    terminados.sinFichero << *s;
                    if (terminadas)
                        *terminadas << p.token;
                    continue;
                }
                // Finished or marked elsewhere while he was asked: it holds
                // nothing back any more; one a process took still does. One
                // finished is told, with its file where it is seen.
                const std::optional<Fila> ahora = EnviosEnCurso::leer(*gdbDatos, p.token);
                const bool completado = ahora && ahora->etapa == QLatin1String(EnviosEnCurso::kCompletado);
                // Its row gone with its history rows: its export took it back.
                if (!ahora && antes && !registrado(*antes)) {
                    enVezDe << LoadResString(TextoDeshechoFuera).arg(cualEnvio(p.fecha, p.remesas));
                    continue;
                }
                if (!ahora || completado) {
                    QString t = LoadResString(TextoTerminadoFuera).arg(cualEnvio(p.fecha, p.remesas));
                    const QString nombrado = completado ? rutaDesdeEstaBD(ahora->envio, *ahora, gdbDatos->ruta())
                                             : antes    ? nombradoFuera(*antes, gdbDatos->ruta())
                                                        : QString();
                    if (!nombrado.isEmpty()) {
                        const QFileInfo f(nombrado);
                        t += LoadResString(TextoSuFichero)
                                 .arg(f.fileName(), QDir::toNativeSeparators(f.absolutePath()));
                    }
                    enVezDe << t;
                    continue;
                }
                // Ended elsewhere as having no send file: he hears it as if
                // his Yes had done it, with why and where its copy is.
                if (ahora->etapa == QLatin1String(EnviosEnCurso::kMarcado)) {
                    const QString copia = copiaDondeEsta(*ahora, gdbDatos->ruta());
                    enVezDe << LoadResString(TextoMarcadoFuera).arg(cualEnvio(p.fecha, p.remesas))
                                   + LoadResString(TextoNaranja) + frasesMotivo(ahora->motivo)
                                   + (copia.isEmpty() ? QString()
                                                      : LoadResString(TextoCopia).arg(QDir::toNativeSeparators(copia)));
                    continue;
                }
                RecuperacionEnvios::Pendiente tomado = p;
                tomado.motivo = LoadResString(MotivoTomadoEntretanto);
                tomado.salida = false;
                noTerminados.pendientes << tomado;
                quedan << tomado;
                continue;
            } catch (const Failure& f) {
                // Left as it was, and he hears that his Yes did nothing: told
                // again at the next logon or export.
                const QString porQue = sinPuntoFinal(f.description());
                RecuperacionEnvios::Pendiente sigue{.fecha = p.fecha,
                                                    .remesas = p.remesas,
                                                    .motivo = LoadResString(MotivoSinEfecto).arg(porQue),
                                                    .token = p.token};
                noTerminados.pendientes << sigue;
                quedan << sigue;
                continue;
            }
        }
        quedan << p;
    }
    hecho.pendientes = quedan;
    RecuperacionEnvios sinDecir;
    const bool detiene = !puedeEmpezarEnvio(hecho, sinDecir);
    terminados.pendientes = noTerminados.pendientes + sinDecir.pendientes;
    terminados.sinComprobar = sinDecir.sinComprobar;
    if (!terminados.vacia() || !enVezDe.isEmpty()) {
        QStringList partes = enVezDe;
        if (!terminados.vacia())
            partes << terminados.texto();
        if (detiene)
            partes << LoadResString(TextoSinExportar);
        MsgBox::Show(partes.join(kCrLf + kCrLf), enVezDe.size() == partes.size() ? vb::vbInformation : vb::vbExclamation,
                     MsgBox::tituloAplicacion(), ventana);
    }
    return !detiene;
}
