#pragma once

#include "Failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <memory>

/// A send file or history copy being written: a new file with the database
/// file's mode and group, under a hidden temporary name in the folder of its
/// final name, so that it never shows under a send name half-written. The
/// temporary name carries the id of the database that makes it
/// (PuestoEnvio::idTemporales), so that a clean-up removes only its own
/// database's. It gets its final name only when complete, in one step where
/// the file system allows it; a file never named is removed with the object
/// unless kept.
///
/// The file is held under an exclusive advisory lock (flock) from its
/// creation until the object goes, so that the clean-up of leftovers, which
/// removes only unlocked temporary files, never takes the file of an export
/// still running on this or another workstation sharing the folder.
class FicheroEnvioTemporal {
public:
    /// Where a file is on its file system: what a later run compares to
    /// know a file as its own (a hard link or a rename keeps it).
    struct Identidad {
        quint64 dispositivo = 0;
        quint64 nodo = 0;
        qint64 nacimiento = 0; // birth time in ns where the file system keeps it, else 0
        /// When the file last changed as this identity was noted (ns), where
        /// noted: a file born after it is another, even where the noting
        /// saw no birth.
        qint64 cambio = 0;
        bool valida() const { return nodo != 0; }
        /// How two identities are taken for one file. Each asks for the same
        /// node, born at the same time where both births are known (a node
        /// number reused by a later file differs in its birth), and not born
        /// after the other was noted to change, and tells what else: the
        /// device above all, which another machine or a file system mounted
        /// again may number anew.
        enum class Igual {
            Aqui,       ///< on the same device: the file as this machine sees it now
            Montada,    ///< on the same device unless both births are known
            Compartida, ///< on whatever device (a valid identity)
            /// On whatever device (both valid); where the file system keeps
            /// no stable node, born at the very same time. A copy, or a file
            /// put back from a backup, is born later.
            Nacida,
            /// The very file a send wrote, as Nacida takes it: the one rule
            /// of the naming that looks at the name after an error and of
            /// the recovery that judges the file found.
            Escrito,
            Exacta, ///< device, node and birth to the letter (a valid identity)
        };
        /// Whether this identity and `o` are one file, as `como` takes it.
        bool igual(const Identidad& o, Igual como) const;
        bool operator==(const Identidad& o) const { return igual(o, Igual::Aqui); }
        /// The file open as `fd`.
        static Identidad deAbierto(int fd);
        /// The file `ruta` names (its link not followed); none when absent.
        static Identidad de(const QString& ruta);
        /// The folder `carpeta` reaches (its links followed); none when it
        /// cannot be looked at or is no folder.
        static Identidad deCarpeta(const QString& carpeta);
        QString texto() const;
        static Identidad leer(const QString& texto);
    };

    /// What tells a file apart from one that later took its name (where it
    /// is, its size and last change); "" when `ruta` names nothing or a
    /// folder, which is never replaced.
    static QString firma(const QString& ruta);

    /// Creates the temporary file beside `destino`, its name carrying
    /// `idBaseDatos`; failures are raised (53, 70, 61, 57) with the source
    /// "CExportImport".
    FicheroEnvioTemporal(const QString& destino, const QString& idBaseDatos);
    ~FicheroEnvioTemporal();
    FicheroEnvioTemporal(const FicheroEnvioTemporal&) = delete;
    FicheroEnvioTemporal& operator=(const FicheroEnvioTemporal&) = delete;

    /// What a name holds, as one look at it tells: every look at a send
    /// file, a history copy, a temporary name, a file moved aside or a
    /// folder gives one of these, and every caller weighs all five.
    enum class Contenido {
        Propio,       ///< the very file the send wrote (holding its bytes, where they are asked for)
        Otro,         ///< another file: a copy, one put back from a backup, other bytes
        Nada,         ///< nothing has that name
        /// A file holding the send's bytes whose node and birth cannot tell
        /// whether it is the one written (a share that numbers its own nodes
        /// and keeps no birth time): doubt, never named, taken back or removed.
        SinConfirmar,
        SinMirar, ///< it could not be looked at now (the system's reason given)
    };
    struct Mirada {
        Contenido contenido = Contenido::Nada;
        int error = 0;         ///< why it could not be looked at (SinMirar) or why nothing is there (Nada)
        bool cambiado = false; ///< Otro: the very file written, with other bytes since
    };
    /// Why another process's lock keeps a temporary file from being had now
    /// (SinMirar).
    static constexpr int kErrorOcupado = EWOULDBLOCK;
    /// What `ruta` is to the send that wrote the file `identidad` with the
    /// contents `huella` (its whole bytes; "" for a file told by its node
    /// alone, a hard link). No lock is taken.
    static Mirada examinar(const QString& ruta, const Identidad& identidad, const QString& huella);
    /// What the folder `carpeta` reaches now is to the one of identity
    /// `registrada` a send was written in: that very folder (Propio),
    /// another made or mounted at its place (Otro), no folder (Nada), one
    /// whose identity was never kept (SinConfirmar, an earlier build's row:
    /// it is not looked at) or one that cannot be looked at (SinMirar).
    /// Kept from a look that showed no birth, under a node the folder no
    /// longer shows, on its device: another made at its place when born
    /// after the send wrote a file in it at `escritoEn`, else SinConfirmar
    /// (a share that numbers its own nodes may have given it anew).
    static Mirada examinarCarpeta(const QString& carpeta, const Identidad& registrada, qint64 escritoEn = 0);
    /// A temporary file left by an export that ended, taken over under its
    /// lock to be named when it is the send's own (Propio).
    struct Adopcion {
        std::unique_ptr<FicheroEnvioTemporal> fichero; // the send's own, held
        Mirada mirada;
    };
    /// Takes over the file `ruta` when it is the send's own (examinar): a
    /// clean-up holding its lock for a moment is waited for, a process that
    /// holds it longer leaves it SinMirar (kErrorOcupado).
    static Adopcion adoptar(const QString& ruta, const Identidad& identidad, const QString& huella);
    /// The mark of a send's contents: its size and a hash of all its bytes;
    /// "" when `ruta` cannot be read.
    static QString huella(const QString& ruta);
    /// The mark of contents taken piece by piece as they are written: the
    /// same as huella() of a file that holds exactly those bytes, so that
    /// an export marks its file without reading it back.
    class HuellaEnCurso {
    public:
        HuellaEnCurso();
        void anadir(QByteArrayView bytes);
        QString texto() const;

    private:
        QCryptographicHash m_hash;
        qint64 m_tamano = 0;
    };
    /// The name of the file the temporary file `temporal` was made for
    /// (its folder left out); "" for a name that is not a temporary one.
    static QString destinoDe(const QString& temporal);
    /// The id of the database that made the temporary file `temporal`, as
    /// its name carries it; "" for a name that is not a temporary one.
    static QString idBaseDatosDe(const QString& temporal);

    /// What the sends in progress name as theirs: by identity, and by name
    /// for a file whose identity changed since.
    struct Reservados {
        QList<Identidad> identidades;
        QStringList rutas;
    };

    QFile& archivo() { return m_archivo; }
    const QString& ruta() const { return m_ruta; }
    Identidad identidad() const { return m_identidad; }

    /// Flushes, writes to the disk and closes; raised on failure. The lock
    /// stays until the object goes. Its identity then notes the change its
    /// last write made.
    void asentar();
    /// This file, taken up again, against `escrita` as noted when it was
    /// written, where a birth is missing on either side: SinConfirmar when it
    /// changed since (a copy put back under its freed node shows nothing
    /// else to tell it), SinMirar when it cannot be looked at, else Propio.
    Mirada trasEscrito(const Identidad& escrita) const;
    /// The stages of a naming by hard link, as `etapa` hears them.
    static constexpr const char* kEtapaEnlace = "enlace";       // the link is about to be made
    static constexpr const char* kEtapaSinEnlace = "sinenlace"; // it failed
    static constexpr const char* kEtapaEnlazado = "enlazado";   // it is made
    /// The stages of a replacement, as `etapa` hears them.
    static constexpr const char* kEtapaIntercambiado = "intercambiado"; // exchanged, not checked yet
    static constexpr const char* kEtapaAparte = "aparte";               // moved aside, not checked yet
    /// Names the file `destino` unless a file has that name: false then, and
    /// the file stays temporary. The name is given by a rename that never
    /// replaces; only where the file system refuses it, by a hard link then
    /// the temporary name's removal, between which the file has two names
    /// (from kEtapaEnlace until kEtapaSinEnlace or the name is given). `etapa`
    /// may raise to stop before the link. A call that answers with an error
    /// is believed only once the name is seen not to hold this very file
    /// (Igual::Escrito); NombreIncierto raised when it cannot be looked at.
    bool nombrarSinSustituir(const QString& destino, const std::function<void(const char*)>& etapa = {});
    /// The same naming for the file at `ruta`, which no object holds (a
    /// history copy that is not the send's own, kept as what is left of
    /// its bytes); false as well when nothing is at `ruta`.
    static bool nombrarSinSustituir(const QString& ruta, const QString& destino);
    /// A naming in two steps keeps a mark beside the temporary file
    /// `temporal` from before its stage is noted until its link is about to
    /// be made: a naming stopped in between leaves it, and says so. The mark
    /// names the send (`token`), the try (`intento`, which the send's row
    /// notes with the stage) and the file `identidad` it was made beside, and
    /// speaks for them alone. Only a mark found proves anything; its look
    /// failing proves nothing. What the row notes of the mark: its identity
    /// and its last change as placed (`identidad@segundos.nanosegundos`);
    /// MarcaSinHacer raised when it cannot be made, and then nothing may be
    /// linked.
    static QString marcarSinEnlace(const QString& temporal, const QString& token, const QString& intento,
                                   const Identidad& identidad);
    /// Removes that mark, and the mark set aside: raised when one may still
    /// be there (an error, and the mark seen there or not looked at).
    static void quitarMarcaSinEnlace(const QString& temporal);
    /// Sets that mark aside right before the link, as the very file, so
    /// that a link that failed where its row cannot say so puts it back:
    /// raised when it may still be under its name.
    static void apartarMarcaSinEnlace(const QString& temporal);
    /// Puts back the mark set aside, where there is one, and notes beside
    /// it the change the move gave it: the very mark still proves what its
    /// row notes. False when no mark stands under its name afterwards:
    /// nothing beside the file says it was never linked.
    [[nodiscard]] static bool reponerMarcaSinEnlace(const QString& temporal);
    /// Whether this file was never linked since the try `intento` of the
    /// send `token` noted its stage: Propio when that try's very mark (as
    /// `marcada`, what marcarSinEnlace answered, notes it), made beside this
    /// very file and untouched since (but for its putting back), is there
    /// and the file has this one name; Nada or Otro when no such mark proves
    /// it, Otro `cambiado` when it is that mark as its node and bytes tell
    /// but touched since, on a file system that keeps no birth time (its
    /// mode written again, or a copy put back under its freed node);
    /// SinConfirmar or SinMirar when the mark cannot be told or looked at.
    Mirada sinEnlazar(const QString& token, const QString& intento, const QString& marcada) const;
    /// Names the file `destino`, replacing only the file whose signature
    /// (firma) is `aceptada`: the file there is exchanged with this one and
    /// what came out is checked, and put back when it is another; where the
    /// file system cannot exchange two files, or the identity of the file
    /// there cannot be noted beside this one first, it is moved aside and
    /// checked first. With nothing there the name is given as
    /// nombrarSinSustituir gives it. False when another file has the name.
    bool sustituir(const QString& destino, const QString& aceptada, const std::function<void(const char*)>& etapa = {});
    /// Where the file that came out of the name is kept when the exchange
    /// found another file there and could not give it the name back (the
    /// send file keeps the name then); "" otherwise.
    const QString& apartado() const { return m_apartado; }
    /// How a replacement cut short ends (acabarSustitucion).
    enum class FinSustitucion {
        Nombrado, ///< the send file keeps the name
        Devuelto, ///< another file had come out: it has the name back, the send file is under the temporary name
        /// What is under the temporary name cannot be told to be what came
        /// out of the name or not (no identity was noted, or the file system
        /// keeps no birth time): doubt, nothing is moved (dejarDudoso).
        Dudoso,
        SinMirar, ///< it could not be looked at now
    };
    /// Ends a replacement cut short once the send file had taken the name
    /// `destino` from the temporary name `temporal`: what came out of the
    /// name (under `temporal`, or moved aside) goes when it is the file whose
    /// signature is `aceptada`; another is given the name back, the send file
    /// going back under `temporal`, only when it is the very file whose
    /// identity was noted before the exchange. A file put under `temporal`
    /// since (a copy from a backup) never takes the name.
    static FinSustitucion acabarSustitucion(const QString& temporal, const QString& destino, const QString& aceptada);
    /// The file in doubt under `temporal` after a replacement cut short:
    /// it never takes the name `destino`, which the send file keeps, and is
    /// kept beside it under a hidden name of its own that no clean-up
    /// removes.
    /// Where it is now, or "" when it could not be moved.
    static QString dejarDudoso(const QString& temporal, const QString& destino);
    /// Where the file that had the name `destino` is moved aside while the
    /// send file of the temporary file `temporal` takes that name, on a file
    /// system that cannot exchange two files: the clerk's own, which is
    /// removed only once the send file has the name.
    static QString apartadoDe(const QString& temporal);
    /// Gives the file moved aside for the temporary file `temporal` its name
    /// `destino` back, never over a file that has that name now: whenever
    /// the send does not take it. Where it stays when it could not; "" once
    /// it has its name, or when nothing is aside.
    static QString devolverApartado(const QString& temporal, const QString& destino);
    /// Gives the file, once named, its temporary name `temporal` back, so
    /// that a send taken back leaves nothing named of it; false when it
    /// could not (the file is then where it was).
    bool volverATemporal(const QString& temporal);

    /// The file stays under its temporary name when the object goes: a send
    /// in progress names it for the next run.
    void conservar() { m_conservado = true; }

    /// Removes the temporary files of sends that the database `idBaseDatos`
    /// made in `carpeta` (`.<name>.<id>.<16 hex>.tmp`), that no running
    /// export holds and that `reservados` (what the sends in progress name,
    /// read once the files are locked) does not hold: those a killed export
    /// left for nobody. Without locks, those nobody changed for an hour.
    static void limpiarRestos(const QString& carpeta, const QString& idBaseDatos,
                              const std::function<Reservados()>& reservados);
    /// The same for the temporary files at `rutas` that this database made
    /// under an id it had before (its rows name them): those `reservados`
    /// no longer names go.
    static void quitarRestos(const QStringList& rutas, const std::function<Reservados()>& reservados);

    /// A file operation's failure, with the system's error behind it.
    struct Fallo : Failure {
        Fallo(int error, long numero, const QString& descripcion);
        int error;
    };
    /// A naming answered with the error `error` while what the name holds
    /// could not be looked at: the file may have the name or not. Nothing
    /// is taken back or marked for it; the next run looks again.
    struct NombreIncierto : Fallo {
        NombreIncierto(int error, const QString& ruta);
    };
    /// A naming answered with the error `error`, and the name holds a file
    /// with the send's bytes that the file system cannot confirm as the one
    /// written (Contenido::SinConfirmar): it may have reached the bank. The
    /// send is marked, never taken back nor written again; nothing is removed.
    struct NombreSinConfirmar : Fallo {
        NombreSinConfirmar(int error, const QString& ruta);
        QString ruta;
    };
    /// The mark of a naming in two steps could not be made beside its file
    /// (marcarSinEnlace): the stage is not noted and nothing is linked; the
    /// send is named later, never taken for one that may have had a name.
    struct MarcaSinHacer : Fallo {
        MarcaSinHacer(int error, const QString& ruta);
    };
    /// Whether the error `error` of a file operation may pass (a share or a
    /// disk that answered badly once): it proves nothing about what a name
    /// holds, and the operation is tried again by the next run.
    static bool pasajero(int error);
    /// The error `error` of a file operation on `ruta` as the program's
    /// failure (Fallo), with the source "CExportImport".
    [[noreturn]] static void fallar(int error, const QString& ruta);

    /// What makes the hard link of `nombrarSinSustituir` (link(2) by
    /// default); tests stand in a file system without hard links.
    using Enlazar = int (*)(const char* origen, const char* destino);
    static void fijarEnlazar(Enlazar enlazar);
    /// What makes the rename that never replaces (renameat2 with
    /// RENAME_NOREPLACE by default); tests stand in a file system without it
    /// (EINVAL) or one that fails.
    using Renombrar = int (*)(const char* origen, const char* destino);
    static void fijarRenombrar(Renombrar renombrar);
    /// What exchanges two files (renameat2 with RENAME_EXCHANGE by default);
    /// tests stand in a file system without it (EINVAL).
    static void fijarIntercambiar(Renombrar intercambiar);
    /// What every identity read passes through (none by default); tests
    /// stand in folders whose device numbers change, a file system that
    /// gives a freed node again without a birth time, or the same file
    /// reached by another mount.
    using TraducirIdentidad = std::function<Identidad(const Identidad&)>;
    static void fijarIdentidadLeida(TraducirIdentidad traducir);

private:
    struct Adoptado {};
    FicheroEnvioTemporal(Adoptado, const QString& ruta, int cerrojo, const Identidad& identidad);
    /// The naming of both nombrarSinSustituir: the file at `ruta`, of
    /// identity `identidad` (held open as `fd`, or -1), takes the name
    /// `destino`.
    static bool darNombre(const QString& ruta, const Identidad& identidad, int fd, const QString& destino,
                          const std::function<void(const char*)>& etapa);
    void nombrado(const QString& destino);
    /// Moves the file at `ruta` to `base` + `sufijo` (and a number, where
    /// another file has that name); where it is now, or "".
    static QString alLado(const QString& ruta, const QString& base, const QString& sufijo);

    QString m_ruta;
    QFile m_archivo;
    bool m_nombrado = false;
    bool m_adoptado = false;
    bool m_conservado = false;
    int m_cerrojo = -1; // holds the lock while the file is written and named
    Identidad m_identidad;
    QString m_apartado;
};
