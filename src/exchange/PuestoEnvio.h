#pragma once

#include <QString>

/// Who takes part in a send, as the journal of sends in progress notes it:
/// this machine, the open database file and this process. A later run tells
/// by them a send of its own database (however the file is reached: another
/// path, a bind mount, a move) from one of a copy or of another machine, and
/// a claim whose process is gone from one still at work.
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
};

/// What the temporary files that the database at `rutaBD` makes carry in
/// their names, so that its clean-up knows its own: 16 hexadecimal digits
/// from the machine and the file's node and birth time, which a move or a
/// second mount keeps and a copy does not.
QString idTemporales(const QString& rutaBD);

} // namespace PuestoEnvio
