#pragma once

// The steps of the recovery of sends cut short
// (CExportImport::completarEnviosPendientes), one file each:
// CExportImportPendientesLectura.cpp reads, …Reclamo.cpp claims,
// …Decision.cpp decides, …Accion.cpp acts, …Aviso.cpp tells and
// …Limpieza.cpp cleans.

#include "BaseDatos.h"
#include "CExportImport.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"
#include "cConexion.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace recuperacion {

using Fila = EnviosEnCurso::Fila;
using Identidad = FicheroEnvioTemporal::Identidad;
using Desenlace = CExportImport::Desenlace;

// After the logon the database is waited for only this long, in ms: the
// main window must not be held by another workstation's lock.
constexpr int kEsperaAcceso = 500;

/// The recovery's texts.
enum Texto : qint32 {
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
    MotivoOtroPuesto = 11540,
    MotivoOtroProceso = 11541,
    MotivoCopiado = 11550,
    MotivoCambiado = 11551,
    MotivoCarpeta = 11552,
    MotivoTemporal = 11553,
    MotivoCopiaSinConfirmar = 11406,
    RazonNoEsta = 11554,
    RazonSinPermiso = 11555,
    TextoApartado = 11556,
    TextoRegistroIlegible = 11557,
    MotivoOtraMaquina = 11560,
    MotivoTomadoEntretanto = 11561,
    MotivoYaSinFichero = 11562,
    TextoDondeVa = 11564,
    TextoOtraCarpetaEnSuSitio = 11565,
    TextoOtraCarpeta = 11566,
    MotivoTomadoAlCompletar = 11568,
    MotivoOtraCarpeta = 11569,
    TextoSoloEnBase = 11570,
    MotivoFaltaEnSuCarpeta = 11571,
    MotivoSinConfirmarNombrado = 11572,
    TextoCopiaFuera = 11574,
    TextoBDIncierta = 11575,
    TextoHechoEnOtraCopia = 11576,
    TextoQuedaPendiente = 11582,
    TextoTerminadoFuera = 11583,
    TextoSuFichero = 11584,
    MotivoSinEfecto = 11585,
    TextoApartadoSinNombre = 11587,
    TextoSalida = 11592,
    PreguntaSalida = 11593,
    MotivoTerminadoSinConfirmar = 11594,
    TextoMarcadoFuera = 11596,
    MotivoEnvioIlegible = 11597,
    TextoDeshechoFuera = 11598,
    TextoNombreIncierto = 11599,
    TextoSinNombreOtraVez = 11558,
    MotivoMarcaTocada = 11559,
    TextoMarcadoSinConfirmar = 11573,
    TextoNombradoSinAnotar = 11542,
    MotivoNombradoSinAnotar = 11543,
    MotivoNombreOcupado = 11544,
    TextoMarcadoNombreOcupado = 11545,
    TextoPendienteSinMarca = 11538,
    TextoSinAnotarDicho = 11539,
    TextoMarcaSinAnotar = 11529,
};

/// What this run knows of its database and of itself.
struct Vista {
    PuestoEnvio::BaseReconocida base; ///< who the database is
    PuestoEnvio::IdentidadBD fichero; ///< its file as this run reaches it
    QString proceso;                  ///< this process, as claims name it
};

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

// Read: where the send's files are as this run reaches the database.

/// Why a folder or file could not be reached, as the clerk reads it.
QString razon(int error);
/// The user who owns `ruta` (or, where it is gone, its folder): the one who
/// may give it its name in a folder where only he may; "" when that is this
/// run's own user, or when it cannot be known.
QString propietario(const QString& ruta);
/// Where a path that the row of `fila` names is as this run reaches the
/// database (`rutaBD`): where it was while its folder is there; else, for a
/// database since moved or reached by another path (a second mount), the
/// same place relative to the database's folder, where that folder is.
QString rutaDesdeEstaBD(const QString& ruta, const Fila& fila, const QString& rutaBD);
/// A folder that the row of `fila` names, as `rutaDesdeEstaBD` finds it.
QString carpetaDesdeEstaBD(const QString& carpeta, const Fila& fila, const QString& rutaBD);
/// Where the history copy of the send of `fila` is as this run reaches the
/// database: under its name, else still under its temporary name; "" when
/// neither file is there.
QString copiaDondeEsta(const Fila& fila, const QString& rutaBD);
/// Where the history copy of the send of `fila`, a row of another database,
/// is as this copy of it sees it: the file of its own installation (the
/// same place relative to the database's folder) before the original's.
QString copiaDeEstaCopia(const Fila& fila, const QString& rutaBD);
/// Why a folder of the send of `fila` cannot be seen from this run (the
/// folder, and why), "" when each of them can.
QString carpetaFuera(const Fila& fila, const QString& rutaBD);
/// The send folder the export of `fila` wrote in, as this run reaches it.
QString carpetaEscrita(const Fila& fila, const QString& rutaBD);
/// The records an earlier build of the program kept beside the database for
/// its sends cut short (".<database>.<16 hex>.envio", lines of JSON objects
/// whose values replace those of the lines before): each is told with its
/// day and remittances, its copy is marked where a history row names it, the
/// temporary files it names as this database's go, and the record goes. Its
/// send is never finished.
void leerRegistrosAnteriores(const QString& rutaBD, RecuperacionEnvios& hecho);

// Claim: whose a row is.

/// Whether the row was written by this database (not by the original of a
/// copy): by the database's id where both have one, else by its files.
bool dePropia(const Fila& fila, const Vista& v);
/// Whether the send of `fila` was recorded under an id that the database at
/// `rutaBD` no longer has (its temporary files' names carry it).
bool deOtroId(const Fila& fila, const QString& rutaBD);
/// A completed row `fila` whose send was completed under another of the
/// database's ids than the one it has now (deOtroId, unless this database
/// completed it since it took that id).
bool completadoEnOtra(const Fila& fila, const QString& rutaBD);

// Act: the one marking.

/// Marks the send of the copy `copia` as having no send file; the reason
/// the mark could not be written, else "".
QString marcarSinEnvio(const QString& copia);
/// Marks the send of the row `f`, while its claim is still `reclamado`, as
/// having no send file for `motivo`, and says so as the clerk is told it
/// (its row, then, for a send of this database (`propia`), a mark file only
/// in a folder known to be the one its export wrote in). `copia` is where
/// its history copy is when the caller knows it. None when the row was
/// marked, claimed or finished by another meanwhile; the database's
/// failures are raised.
std::optional<RecuperacionEnvios::SinFichero> marcarEnvio(const Fila& f, const QString& reclamado,
                                                          const QString& motivo, const QString& copia,
                                                          const QString& rutaBD, bool propia);

// Tell.

/// A reason as the middle of a sentence: trimmed, without its full stops.
QString sinPuntoFinal(const QString& motivo);
/// `motivo` as the end of a sentence: " Motivo: ….", or "" for none.
QString frasesMotivo(const QString& motivo);
/// "el envío del <day> de las remesas <…>", with what is known of it.
QString cualEnvio(const QDate& fecha, const QStringList& remesas);
/// Tells the send of `fila`, whose row was marked (`estado` Marcada) or
/// claimed by another process while this recovery was at work on it, as its
/// row is now: without its send file, or pending for that process.
void contarAjena(const Fila& fila, EnviosEnCurso::Estado estado, const QString& rutaBD, RecuperacionEnvios& hecho);

} // namespace recuperacion

/// The steps of CExportImport::completarEnviosPendientes for the rows of the
/// journal of sends in progress, in this order for each row it claims:
/// decide what became of it, write that back to its row, mark it when it has
/// no send file, and tell it.
class PasosRecuperacion {
public:
    using Fila = recuperacion::Fila;
    using Vista = recuperacion::Vista;
    /// What became of a send this recovery took.
    struct Decision {
        CExportImport::Desenlace desenlace;
        /// Ended by a clerk or claimed by another process while this one was
        /// at work on it: its row is left as they left it, and told as it is.
        std::optional<EnviosEnCurso::Estado> ajena;
        bool propia = false; ///< a send of this database, not of the original of a copy
    };
    /// How the marking of a send went.
    struct Marcado {
        std::optional<RecuperacionEnvios::SinFichero> sinFichero; ///< marked, as the clerk is told it
        std::optional<QString> fallo;                              ///< the database failed meanwhile
        /// Where its row stands when it was not marked from here.
        EnviosEnCurso::Estado estado = EnviosEnCurso::Estado::Ausente;
    };

    /// Who the database is noted, then the rows this recovery takes claimed
    /// at once in a write transaction; those it leaves to another are told in
    /// `hecho`. None when the journal cannot be read now (`hecho` says why).
    static std::optional<std::vector<Fila>> reclamar(Vista& v, const QString& rutaBD, bool acceso,
                                                     RecuperacionEnvios& hecho);
    /// What becomes of the send of the claimed row `f`; its files are handled
    /// here.
    static Decision decidir(Fila& f, const Vista& v, const QString& rutaBD);
    /// Writes back to its row only what it changed, and only while the row
    /// is still its own.
    static void guardar(Fila& f, Decision& r, const Vista& v);
    /// Marks a send left without its send file.
    static Marcado marcar(const Fila& f, const Decision& r, const Vista& v, const QString& rutaBD);
    /// Adds what became of the send of `f` to what the clerk is told.
    static void contar(const Fila& f, const Decision& r, const Marcado& m, const Vista& v, const QString& rutaBD,
                       RecuperacionEnvios& hecho);
    /// Leaves the mark file of each send of this database marked while
    /// neither of its folders was known, once one of them is.
    static void dejarMarcas(const Vista& v, const QString& rutaBD);
    /// Removes the temporary files this database made that no send in
    /// progress names, and gives the clerk's own file moved aside for a send
    /// since marked its name back (told in `hecho` where it cannot be).
    static void limpiar(const Vista& v, const QString& rutaBD, RecuperacionEnvios& hecho);

private:
    /// Gives the clerk's own files moved aside in the send folder by sends
    /// of the database ids `ids` that no row names any more (taken back)
    /// their names back, where the names are free.
    static void devolverApartados(const QStringList& ids);
};
