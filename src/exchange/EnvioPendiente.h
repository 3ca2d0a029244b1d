#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// The record of a send being completed, kept beside the database it is
/// recorded in: what the send's files are and which names they were being
/// given, so that a run after a crash can tell a send that was never
/// recorded (its copy goes) from one recorded without its send file (its
/// naming is finished). It is held under an exclusive advisory lock while
/// its export runs; only an unlocked record is taken over.
///
/// The record is a file of lines, each a JSON object whose values replace
/// those of the lines before; a line cut by a crash is ignored.
class EnvioPendiente {
public:
    /// A new record beside `rutaBD`; failures are raised.
    explicit EnvioPendiente(const QString& rutaBD);
    ~EnvioPendiente();
    EnvioPendiente(const EnvioPendiente&) = delete;
    EnvioPendiente& operator=(const EnvioPendiente&) = delete;

    /// The records beside `rutaBD` that no running export holds, each
    /// locked for the caller while it lives.
    static std::vector<std::unique_ptr<EnvioPendiente>> abandonados(const QString& rutaBD);

    /// Adds `cambios` to the record and writes it to the disk; raised on
    /// failure.
    void anotar(const QJsonObject& cambios);
    /// What the record holds, its lines merged.
    const QJsonObject& datos() const { return m_datos; }
    QString texto(const char* clave) const { return m_datos.value(QLatin1String(clave)).toString(); }
    /// Removes the record: the send is complete, or was never recorded.
    void terminar();
    const QString& ruta() const { return m_ruta; }

private:
    EnvioPendiente(QString ruta, int fd);

    QString m_ruta;
    int m_fd = -1;
    QJsonObject m_datos;
};
