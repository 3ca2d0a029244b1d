#pragma once

#include "FicheroEnvioTemporal.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// The record of a send being completed, kept beside the database it is
/// recorded in: what the send's files are (their identity and the mark of
/// their contents), which names they were being given and which history row
/// its transaction wrote, so that a run after a crash, reading the database,
/// can tell a send that was never recorded (its copy goes) from one recorded
/// without its send file (its naming is finished, or the send is marked). It is held under an
/// exclusive advisory lock while its export runs; only an unlocked record
/// is taken over. Where the file system has no such locks, a record is
/// taken over once the process that wrote it is known to be gone.
///
/// The record is a file of lines, each a JSON object whose values replace
/// those of the lines before; each line begins and ends a line, so that a
/// line cut by a crash or a failed write is ignored and never joins the
/// next one. It takes the database file's mode and group.
class EnvioPendiente {
public:
    /// The record's keys.
    static constexpr const char* kTemporal = "temporal";             // the send file's temporary name
    static constexpr const char* kTemporalId = "temporalId";         // its identity
    static constexpr const char* kTemporalCopia = "temporalCopia";   // the copy's temporary name
    static constexpr const char* kCopiaId = "temporalCopiaId";       // the copy's identity, named or not
    static constexpr const char* kCarpeta = "carpeta";               // where the send file goes
    static constexpr const char* kRaiz = "raiz";
    static constexpr const char* kExtension = "extension";
    static constexpr const char* kElegido = "elegido";               // the clerk's own name
    static constexpr const char* kSustituible = "sustituible";       // what that name may replace
    static constexpr const char* kFecha = "fecha";                   // the send's day, ISO
    static constexpr const char* kRemesas = "remesas";               // its remittances' ids, comma separated
    static constexpr const char* kCopia = "copia";                   // the name the copy is being given
    static constexpr const char* kEnvio = "envio";                   // the name the send file is being given
    static constexpr const char* kEnlace = "enlace";                 // true while a hard link may give two names
    static constexpr const char* kNombrado = "nombrado";             // the send file took its name
    static constexpr const char* kProceso = "proceso";               // who wrote the record
    static constexpr const char* kBaseDatos = "baseDatos";           // the database it was written for
    static constexpr const char* kHistorico = "idHistorico";         // the history row its transaction wrote
    static constexpr const char* kHuella = "huella";                 // its contents' mark, either file's

    /// A new record beside `rutaBD`; failures are raised.
    explicit EnvioPendiente(const QString& rutaBD);
    ~EnvioPendiente();
    EnvioPendiente(const EnvioPendiente&) = delete;
    EnvioPendiente& operator=(const EnvioPendiente&) = delete;

    /// The records beside `rutaBD` that no running export holds, each
    /// locked for the caller while it lives.
    static std::vector<std::unique_ptr<EnvioPendiente>> abandonados(const QString& rutaBD);
    /// The files that the records beside `rutaBD` name as temporary, held or
    /// not: theirs to finish or remove.
    static FicheroEnvioTemporal::Reservados temporalesReservados(const QString& rutaBD);

    /// Adds `cambios` to the record and writes it to the disk; raised on
    /// failure.
    void anotar(const QJsonObject& cambios);
    /// Notes a stage of the send file's naming by hard link
    /// (FicheroEnvioTemporal::nombrarSinSustituir): whether it may have two
    /// names now.
    void anotarEtapa(const char* etapa);
    /// What the record holds, its lines merged.
    const QJsonObject& datos() const { return m_datos; }
    QString texto(const char* clave) const { return m_datos.value(QLatin1String(clave)).toString(); }
    bool marcado(const char* clave) const { return m_datos.value(QLatin1String(clave)).toBool(); }
    /// Removes the record: the send is complete, or was never recorded.
    void terminar();
    const QString& ruta() const { return m_ruta; }
    /// The database `rutaBD` as a record names it.
    static QString baseDatos(const QString& rutaBD);

private:
    EnvioPendiente(QString ruta, int fd);
    static QJsonObject leer(const QString& ruta);
    /// Without locks: whether the process that wrote `datos` is gone.
    static bool sinDueno(const QJsonObject& datos, const QString& ruta);

    QString m_ruta;
    int m_fd = -1;
    QJsonObject m_datos;
};
