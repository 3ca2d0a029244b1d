#pragma once

#include <QFile>
#include <QString>

#include <memory>

/// A send file or history copy being written: a new file readable by its
/// owner only, under a hidden temporary name in the folder of its final
/// name, so that it never shows under a send name half-written. It gets its
/// name only when complete; a file never named is removed with the object.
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
        bool valida() const { return nodo != 0; }
        bool operator==(const Identidad&) const = default;
        /// The file `ruta` names (its link not followed); none when absent.
        static Identidad de(const QString& ruta);
        QString texto() const;
        static Identidad leer(const QString& texto);
    };

    /// What tells a file apart from one that later took its name (where it
    /// is, its size and last change); "" when `ruta` names nothing.
    static QString firma(const QString& ruta);

    /// Creates the temporary file beside `destino`; failures are raised
    /// (53, 70, 61, 57) with the source "CExportImport".
    explicit FicheroEnvioTemporal(const QString& destino);
    ~FicheroEnvioTemporal();
    FicheroEnvioTemporal(const FicheroEnvioTemporal&) = delete;
    FicheroEnvioTemporal& operator=(const FicheroEnvioTemporal&) = delete;

    /// A complete temporary file left by an export that ended, taken over
    /// under its lock to be named; null when it is not there, is not
    /// `identidad` or a running export holds it.
    static std::unique_ptr<FicheroEnvioTemporal> adoptar(const QString& ruta, const Identidad& identidad);

    QFile& archivo() { return m_archivo; }
    const QString& ruta() const { return m_ruta; }
    Identidad identidad() const { return m_identidad; }

    /// Flushes, writes to the disk and closes; raised on failure. The lock
    /// stays until the object goes.
    void asentar();
    /// Names the file `destino` unless a file has that name: false then, and
    /// the file stays temporary.
    bool nombrarSinSustituir(const QString& destino);
    /// Names the file `destino`, replacing what had that name.
    void nombrarSustituyendo(const QString& destino);

    /// Removes the temporary files of sends (`.<name>.<16 hex>.tmp`) in
    /// `carpeta` that no running export holds: those a killed export left.
    /// The temporary files of the database's upkeep are left alone.
    static void limpiarRestos(const QString& carpeta);

    /// The error of the last file operation as the program's failure.
    [[noreturn]] static void fallar(int error, const QString& ruta);

    /// What makes the hard link of `nombrarSinSustituir` (link(2) by
    /// default); tests stand in a file system without hard links.
    using Enlazar = int (*)(const char* origen, const char* destino);
    static void fijarEnlazar(Enlazar enlazar);

private:
    struct Adoptado {};
    FicheroEnvioTemporal(Adoptado, const QString& ruta, int cerrojo, const Identidad& identidad);
    void sincronizarCarpeta(const QString& destino);

    QString m_ruta;
    QFile m_archivo;
    bool m_nombrado = false;
    bool m_adoptado = false;
    int m_cerrojo = -1; // holds the lock while the file is written and named
    Identidad m_identidad;
};
