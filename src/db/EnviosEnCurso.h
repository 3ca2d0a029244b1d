#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class BaseDatos;

/// The journal of the sends in progress: one row for each send recorded
/// whose files have not all taken their names yet. The row is inserted in
/// the send's own transaction, the one that records it in the history, and
/// removed once its files have their names (a recovery's, once its clerk is
/// told); nothing else says whether a send was recorded. The row of a send
/// told to the clerk as having no send file stays, marked, so that nothing
/// writes it afterwards.
///
/// A stored database that lacks the table gets it with the first send it
/// records, with the table of who the database is (below); nothing else of
/// the database changes.
///
/// Beside the journal the database keeps who it is (`Lugar`): a random id of
/// its own and where it was last known to live. Every copy the program's
/// upkeep makes keeps both, the upkeep noting the new file it puts in the
/// database's place; each row notes the id of the database that wrote it, so
/// that a copy that took an id of its own knows the original's rows.
class EnviosEnCurso {
public:
    /// A send's row.
    struct Fila {
        QString token;             ///< its own key, random
        QDate fecha;               ///< the send's day
        qint64 historico = 0;      ///< its history row
        QStringList remesas;       ///< its remittances' ids
        QStringList descripciones; ///< their descriptions then, in that order
        // Who the database is: the machine, the file's identity, its real path.
        QString maquina;
        QString identidadBD;
        QString rutaBD;
        // Its two files while they have their temporary names, and the mark
        // of their contents (the same bytes).
        QString temporal;
        QString temporalId;
        QString temporalCopia;
        QString copiaId;
        QString huella;
        /// The name the copy takes (its history row's), and where another
        /// would come from when a file took that one.
        QString copia;
        QString carpetaCopia;
        QString raizCopia;
        QString extensionCopia;
        /// Where the send file's name comes from; `elegido` for the clerk's
        /// own, which replaces only the file `sustituible` (its signature).
        QString carpeta;
        QString raiz;
        QString extension;
        bool elegido = false;
        QString sustituible;
        /// The one name its send file is ever given, noted before its first
        /// naming ("" in a row of an earlier build until then).
        QString envio;
        QString etapa;
        /// Why it was marked (`etapa` kMarcado).
        QString motivo;
        /// The process at work on it ("" for none).
        QString reclamado;
        /// The id of the database that wrote it (`Lugar::id`); "" for a row
        /// of an earlier build.
        QString idBD;
        /// The identity of the send folder and of the history folder its
        /// export wrote in ("" for a row of an earlier build): a folder not
        /// found by it is not where its files were.
        QString idCarpeta;
        QString idCarpetaCopia;
        /// The host name of the workstation that wrote it, as the clerk
        /// knows it.
        QString equipo;
        /// Where its history copy was when it was marked, as the clerk was
        /// told ("" when not known, or not marked).
        QString copiaEn;
        /// Where the clerk was told his own file, moved aside for the send
        /// and never given its name back, stays (a marked send's): he hears
        /// it once.
        QString apartadoDicho;
        /// The naming in two steps that noted the stage kEnlace: its mark
        /// beside the temporary file speaks for it alone.
        QString intento;
        /// Under which of the database's ids (the one its temporary files
        /// are named by) it was completed ("" before this was noted): one
        /// taken for another database since judges it afresh only when it
        /// was completed before.
        QString completadoEn;
    };
    /// Who the database is: its id, and the machine, file identity and real
    /// path where it was last known to live.
    struct Lugar {
        QString id;
        QString maquina;
        QString identidad;
        QString ruta;
    };
    /// Stages of a row.
    static constexpr const char* kEnlace = "enlace";
    static constexpr const char* kMarcado = "marcado";
    /// Named by a recovery whose clerk has not been told yet: the row says
    /// so until he is, and nobody may end or mark the send any more.
    static constexpr const char* kCompletado = "completado";

    /// Whether the database has the table.
    static bool hayTabla(BaseDatos& bd);
    /// Adds the table to a database that lacks it: inside the transaction
    /// that records a send.
    static void crearTabla(BaseDatos& bd);

    static void insertar(BaseDatos& bd, const Fila& fila);
    /// Every row, oldest first; none without the table.
    static std::vector<Fila> leer(BaseDatos& bd);
    /// The row `token` as it is now; none when it is gone.
    static std::optional<Fila> leer(BaseDatos& bd, const QString& token);
    /// Writes every column of the row of `fila.token`; false when it is gone.
    static bool guardar(BaseDatos& bd, const Fila& fila);
    /// Where the row of a send stands for the process at work on it.
    enum class Estado {
        Suya,    ///< there, claimed by that process and not marked
        Marcada, ///< marked meanwhile (the clerk ended it as not confirmed)
        Ajena,   ///< claimed meanwhile by another process
        Ausente, ///< gone
    };
    /// Where the row `token` stands for `proceso`. Read inside a write
    /// transaction, a change another process committed is seen, and one it
    /// has not committed yet waits for the transaction to end.
    static Estado estado(BaseDatos& bd, const QString& token, const QString& proceso);
    /// Writes only the columns `cambiadas` of `fila` to its row while the
    /// row is `proceso`'s (Suya): what another process wrote in it meanwhile
    /// stays. Where the row stands: nothing was written unless Suya.
    static Estado guardar(BaseDatos& bd, const Fila& fila, const QStringList& cambiadas, const QString& proceso);
    /// Removes the row `token` while it is `proceso`'s (Suya); where it
    /// stands: nothing was removed unless Suya.
    static Estado quitar(BaseDatos& bd, const QString& token, const QString& proceso);
    /// Gives the row `token` to `proceso` while its claim is still `antes`
    /// and it is not marked; false when it had another claim, was marked
    /// meanwhile or is gone.
    static bool reclamar(BaseDatos& bd, const QString& token, const QString& antes, const QString& proceso);
    /// Marks the row `token` as having no send file for `motivo`, its
    /// history copy at `copiaEn`, while its claim is still `reclamado` and it
    /// is neither marked nor completed: only those columns change, and its
    /// claim goes. False when it had another claim, was marked or completed
    /// meanwhile or is gone.
    static bool marcar(BaseDatos& bd, const QString& token, const QString& reclamado, const QString& motivo,
                       const QString& copiaEn);
    static void borrar(BaseDatos& bd, const QString& token);
    /// Notes in the marked row `token` that its clerk was told his own file
    /// stays at `ruta` (Fila::apartadoDicho), its column added when missing;
    /// nothing for a row not marked or gone.
    static void anotarApartadoDicho(BaseDatos& bd, const QString& token, const QString& ruta);
    /// The history copies of the sends marked as having no send file; none
    /// without the table.
    static QStringList copiasMarcadas(BaseDatos& bd);

    /// Who the database is; none while it has not been told (fijarLugar).
    static std::optional<Lugar> lugar(BaseDatos& bd);
    /// Writes who the database is, its table added when missing.
    static void fijarLugar(BaseDatos& bd, const Lugar& lugar);
    /// Writes who the database is, under the new id `lugar.id` that replaces
    /// `anterior`: its rows of the journal carry the new one with it, in one
    /// transaction.
    static void renovarId(BaseDatos& bd, const Lugar& lugar, const QString& anterior);
    /// The database of the schema `esquema` ("main", or the name a copy was
    /// attached under), which lived in the file `actual`, now lives in the
    /// file of identity `identidad` at `ruta`: its upkeep put that file in
    /// its place. Nothing for a database that was never told who it is, nor
    /// for a copy not told so yet: another file than `actual` still where
    /// the database was last known to live is the original, and the copy's
    /// first recovery must still find it there.
    static void mudar(BaseDatos& bd, const QString& esquema, const QString& actual, const QString& identidad,
                      const QString& ruta);
    /// The identity of the file `ruta` as the journal notes it
    /// ("device:node:birth"), its link not followed; "" when absent. With
    /// identidadCarpeta and identidadAbierto, the one reader of a file's
    /// identity, the send files' too.
    static QString identidadFichero(const QString& ruta);
    /// The identity of the folder `carpeta` (its links followed); "" when
    /// it cannot be looked at or is no folder.
    static QString identidadCarpeta(const QString& carpeta);
    /// The identity of the file open as `fd`; "" when it cannot be read.
    static QString identidadAbierto(int fd);
    /// What every identity read passes through (none by default); tests
    /// stand in folders whose device numbers change and the like.
    using TraducirIdentidad = std::function<QString(const QString&)>;
    static void fijarIdentidadLeida(TraducirIdentidad traducir);

    /// The remittances of the sends in progress (rows neither marked nor
    /// completed): recorded as sent, and their send file still to be named.
    static QStringList remesasEnCurso(BaseDatos& bd);
};
