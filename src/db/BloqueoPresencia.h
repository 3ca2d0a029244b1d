#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <sys/types.h>

/// Tells whether other programs have a database file open, through a lock on
/// the file "<database path>.lck" beside it, named from the database's real
/// path (links resolved), and a lock on one byte of the database file itself
/// far beyond those the engine uses, so that a hard link meets it as well.
///
/// A program holds a shared lock while its connection is open; the upkeep
/// (compaction, repair, backup) needs the file closed everywhere and takes the
/// lock exclusively. Either request fails at once with 3356 ("La BBDD se
/// encuentra abierta por otro usuario") when another holder is in the way.
///
/// The locks are open-file-description locks: they conflict between two
/// holders of one process as well as between processes, and they are POSIX
/// record locks to the filesystem, so a network filesystem that supports
/// those arbitrates between workstations. The lock file takes the database
/// file's mode and group (readable by its owner only while there is no
/// database), so that every user who may open the database may lock it; it
/// is never removed.
class BloqueoPresencia {
public:
    BloqueoPresencia() = default;
    ~BloqueoPresencia();
    BloqueoPresencia(const BloqueoPresencia&) = delete;
    BloqueoPresencia& operator=(const BloqueoPresencia&) = delete;

    /// Takes the shared lock of `rutaBD`, giving up any lock held before.
    /// 3356 when another holder has it exclusively.
    void compartir(const QString& rutaBD);
    /// Takes the exclusive lock of `rutaBD`, giving up any lock held before.
    /// 3356 when any other holder has it.
    void exclusivo(const QString& rutaBD);
    /// Gives up the lock; nothing happens when none is held.
    void liberar();

    bool activo() const { return m_fd >= 0; }
    bool esExclusivo() const { return m_exclusivo; }

    /// The lock file of a database: its canonical path (or, while it does
    /// not exist, its canonical folder and name) followed by ".lck".
    static QString rutaBloqueo(const QString& rutaBD);
    /// The description of the failure 3356.
    static QString textoAbiertaPorOtro();
    /// What comoLaBaseDeDatos gave a file.
    enum class Permisos {
        Conservados, ///< everyone keeps the access the database gives him
        SinGrupo,    ///< not the database's group, whose members lose rights
        Fallidos,    ///< the mode could not be given (errno says why)
    };
    /// Gives the file open as `fd`, when this user owns it, the mode and
    /// group of the database file `rutaBD`, so that whoever may open the
    /// database may use it. Where the user may not give it that group, the
    /// file's own group gets what the database gives everyone (its "others"
    /// rights): nobody loses the access he had, and no group gains any.
    /// Without a database the file stays as it is.
    static Permisos comoLaBaseDeDatos(int fd, const QString& rutaBD);
    /// What gives a file its group (fchown by default; an empty one puts it
    /// back): 0, or -1 with errno set. Tests stand in a user who may not.
    using DarGrupo = std::function<int(int fd, gid_t grupo)>;
    static void fijarDarGrupo(DarGrupo darGrupo);

private:
    void tomar(const QString& rutaBD, bool exclusivo);

    int m_fd = -1;
    int m_fdFichero = -1; // the database file's own descriptor, never closed
    quint64 m_dispositivo = 0;
    quint64 m_inodo = 0;
    bool m_exclusivo = false;
};
