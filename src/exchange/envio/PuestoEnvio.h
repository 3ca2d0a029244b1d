#pragma once

#include <QString>

class BaseDatos;

/// Who takes part in a send, as the journal of sends in progress notes it:
/// this machine, the open database and this process. A later run tells by
/// them a send of its own database from one of a copy or of another
/// machine, and a claim whose process is gone from one still at work.
///
/// The same database is the one with the same id (EnviosEnCurso::Lugar),
/// kept inside it, so that every file the upkeep puts in its place keeps
/// it (the upkeep notes the file it puts there). Each recovery checks where
/// the database is against where it was last known to live: the same file
/// (another path, a bind mount, moved on its file system) keeps its id, and
/// where it moved is noted. Another file in the recorded place, or with
/// nothing left there on that machine (put back from a backup, moved to
/// another file system), stands for the database and keeps its sends, but
/// under an id of its own: a second file may hold the same id (another copy
/// of that backup, the original moved and its old place put back), and two
/// files that exist at once never share one. A file that finds the original
/// still at its recorded place, or that lives on another machine in another
/// file, is a copy and takes an id of its own, so that its temporary files
/// carry another name and the original's rows are only marked there. A
/// file that cannot tell (its recorded place out of reach, or gone with its
/// folder) takes an id of its own at once, as a copy does, and never waits
/// for a place that may be gone for good.
namespace PuestoEnvio {

/// The machine's id: /etc/machine-id, else /var/lib/dbus/machine-id, else
/// its host name.
QString maquina();
/// Test seam: the machine's id from now on ("" for the real one).
void fijarMaquina(const QString& id);

/// This process: its machine, the boot it runs in, its id and when it
/// started, which together never name another process.
QString proceso();
/// Whether `proceso` (as `proceso()` gave it) may still be running: one of
/// this machine is looked up; one of another machine cannot be, and is taken
/// as running.
bool sigueEnMarcha(const QString& proceso);
/// Whether `proceso` may still be running, taken as a process of this
/// machine whatever machine it names (its name or id changed since): one of
/// this boot is looked up, one of an earlier boot has ended.
bool sigueEnMarchaAqui(const QString& proceso);
/// The machine `proceso` names.
QString maquinaDe(const QString& proceso);
/// Whether `proceso` runs or ran in this very boot of this machine, whatever
/// machine name it carries.
bool deEsteArranque(const QString& proceso);

/// Who a database is: the machine, the file's identity (device, node and
/// birth time, through FicheroEnvioTemporal's identity read) and its real
/// path.
struct IdentidadBD {
    QString maquina;
    QString identidad;
    QString ruta;
    /// The database at `rutaBD`.
    static IdentidadBD de(const QString& rutaBD);
    /// The same database: on the same machine, the same file (however it is
    /// reached, its device renumbered where its birth time tells it) or the
    /// file at the same real path (compacted, repaired or put back from a
    /// copy in its place). A copy elsewhere, or a file on another machine, is
    /// another database.
    bool esLaMisma(const IdentidadBD& otra) const;
    /// The same file as `otra` may be seen from another machine (a shared
    /// folder): the same node number, and birth time where both know it.
    bool mismoFichero(const IdentidadBD& otra) const;
    /// The very file seen exactly as `otra` saw it: the same device, node,
    /// birth time and real path, whatever the machine's name. Another
    /// machine reaching it through a share sees another device or path.
    bool mismaVista(const IdentidadBD& otra) const;
};

/// What a recovery knows of the database it runs on.
struct BaseReconocida {
    /// Its id; "" for a database never told who it is (it has recorded no
    /// send), whose rows are told apart by their files alone.
    QString id;
    /// Where it was last known to live, as this recovery left it.
    IdentidadBD lugar;
    /// It found it is a copy, and took an id of its own now.
    bool copia = false;
    /// Whether it is the database or a copy cannot be told: the place where
    /// it was last known to live cannot be looked at (gone with its folder,
    /// out of reach). It took an id of its own now, and its sends in
    /// progress are left as a copy's.
    bool incierta = false;
};
/// Whether the place `rutaBD` where a database lived cannot be looked at:
/// its folder out of reach, or gone with the folder above it.
bool lugarIncierto(const QString& rutaBD);
/// Tells who the database open as `bd` at `rutaBD` is, as the class comment
/// says, noting a move or a copy in it. A database never told who it is is
/// told now where `crear`; else it is left as it is. Raises the database's
/// failures.
BaseReconocida reconocer(BaseDatos& bd, const QString& rutaBD, bool crear);

/// What the temporary files that the database at `rutaBD` (the open one)
/// makes carry in their names, so that its clean-up knows its own: 16
/// hexadecimal digits from its id, which its upkeep and a move on its file
/// system keep and a copy does not. A database never told who it is takes them from the
/// machine and the file's node and birth time, as an earlier build did.
QString idTemporales(const QString& rutaBD);
/// The name an earlier build gave the temporary files of the database at
/// `rutaBD`, so that its leftovers are cleaned up too.
QString idTemporalesAnterior(const QString& rutaBD);

} // namespace PuestoEnvio
