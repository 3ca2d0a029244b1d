#pragma once

#include "BloqueoPresencia.h"

#include <QString>

#include <functional>

#include <sys/types.h>

/// Upkeep of the one database file `gstrRutaBD`: the first database from the
/// seed, compaction and repair, backups (with the purge of old remittances)
/// and the exit compaction.
///
/// The database is never deleted or overwritten before its replacement is
/// complete: every copy is written to a new file of a unique name beside its
/// target, checked by opening it with the key and counting the rows of every
/// table, and then renamed over the target in one step. A failure or a killed
/// process leaves the old file as it was; a leftover temporary file has a
/// name that starts with "." and ends ".tmp", is never read, and is removed
/// by the next upkeep.
///
/// A name that is a symbolic link keeps naming the database: the file the
/// link reaches is the one replaced. A database file with a second (hard)
/// name is refused, since a rename gives the new data to one name only. The
/// new file keeps the mode and, where it can, the group of the file it
/// replaces; the backup takes those of the database file. A group that
/// cannot be given loses its rights on the new file, and the final message
/// says so.
///
/// A new file put in the database's place notes in itself that it lives
/// there now (EnviosEnCurso::mudar): it stays the same database for its
/// sends in progress and the names of their temporary files.
///
/// Compaction, repair and backup hold the presence lock of the database
/// exclusively for their whole work, so they are refused with 3356 while
/// another program has it open.
namespace Tools {

/// Puts the seed "inicio.mcr" of the database folder in place when neither
/// the database nor its ".mcr" form exists, then deletes any seed left there.
void PrepararBDInicio();

/// Compacts the database (`strModo` "") or repairs it (any other text); the
/// mode only chooses the final message.
void CompactarBD(const QString& strModo);

/// Compacts the database into the backup `gstrRutaCopiaBD` and makes that
/// copy the live database.
void CopiaSeguridad();

/// Tells whether the purge of remittances issued on or before a date (a
/// text) deleted them all: false or a failure when it stopped.
using DepurarRemesas = std::function<bool(const QString& strFecha)>;

/// A backup, then `depurar` with `strFecha` on the live database. A purge that
/// stops is reported; it never ends with the success text.
void CopiaSeguridadFecha(const QString& strFecha, const DepurarRemesas& depurar);

/// When the backup path holds ".mdb", renames the backup to its ".mcr" form
/// (replacing one that is there).
void RenombrarCopiaMCR();

/// The exit compaction: the closed database becomes a compacted, encrypted
/// file under its ".mcr" name. Silent when another program has it open.
void CompactarBDSalida();

} // namespace Tools

/// Names and a test seam of the upkeep.
namespace MantenimientoBD {

/// The path with every ".mdb" (exact case) replaced by ".mcr".
QString formaMcr(const QString& ruta);
/// The folder of a path up to and including its last "/"; "" without one.
QString carpetaDe(const QString& ruta);
/// The seed of a database: its folder followed by "inicio.mcr".
QString rutaSemilla(const QString& rutaBD);
/// The exit-compaction name kept in `gstrRutaBDTemp`: the path before its
/// first "." followed by "temp.mcr". A path without "." fails (5).
QString rutaTemporalSalida(const QString& rutaBD);

/// Moments of a copy at which a test may stop (or kill) the upkeep.
enum class Paso {
    Bloqueada,          ///< exclusive lock held, nothing written yet
    TemporalCreado,     ///< the temporary file exists, still empty
    TemporalEscrito,    ///< the copy is written, not checked yet
    TemporalComprobado, ///< the copy is checked, not renamed yet
    Sustituido,         ///< the copy has replaced its target
};

/// Called at every step of every copy; none by default.
void fijarObservador(std::function<void(Paso)> observador);

/// Gives the file open as `fd` the group `grupo`: 0, or -1 with errno set,
/// as fchown. The system's by default (an empty one puts it back).
using DarGrupo = BloqueoPresencia::DarGrupo;
void fijarDarGrupo(DarGrupo darGrupo);

} // namespace MantenimientoBD
