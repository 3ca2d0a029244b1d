#pragma once

#include <QFile>
#include <QString>

/// A send file or history copy being written: a new file readable by its
/// owner only, under a hidden temporary name in the folder of its final
/// name, so that it never shows under a send name half-written. It gets its
/// name only when complete; a file never named is removed with the object.
class FicheroEnvioTemporal {
public:
    /// Creates the temporary file beside `destino`; failures are raised
    /// (53, 70, 61, 57) with the source "CExportImport".
    explicit FicheroEnvioTemporal(const QString& destino);
    ~FicheroEnvioTemporal();
    FicheroEnvioTemporal(const FicheroEnvioTemporal&) = delete;
    FicheroEnvioTemporal& operator=(const FicheroEnvioTemporal&) = delete;

    QFile& archivo() { return m_archivo; }
    const QString& ruta() const { return m_ruta; }

    /// Flushes, writes to the disk and closes; raised on failure.
    void asentar();
    /// Names the file `destino` unless a file has that name: false then, and
    /// the file stays temporary.
    bool nombrarSinSustituir(const QString& destino);
    /// Names the file `destino`, replacing what had that name.
    void nombrarSustituyendo(const QString& destino);

    /// The error of the last file operation as the program's failure.
    [[noreturn]] static void fallar(int error, const QString& ruta);

    /// What makes the hard link of `nombrarSinSustituir` (link(2) by
    /// default); tests stand in a file system without hard links.
    using Enlazar = int (*)(const char* origen, const char* destino);
    static void fijarEnlazar(Enlazar enlazar);

private:
    void sincronizarCarpeta(const QString& destino);

    QString m_ruta;
    QFile m_archivo;
    bool m_nombrado = false;
};
