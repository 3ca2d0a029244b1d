#pragma once

#include "BaseDatos.h"
#include "Failure.h"

#include <QString>

#include <memory>
#include <utility>

/// Another workstation reading the database at `ruta` (a long report) from
/// `abrir()` until `cerrar()` or the guard goes: its read does not keep
/// anyone from the write lock, but every commit waits for it and, after the
/// wait, is refused.
class LecturaAbierta {
public:
    LecturaAbierta(QString ruta, QString clave) : m_ruta(std::move(ruta)), m_clave(std::move(clave)) {}
    ~LecturaAbierta()
    {
        try {
            cerrar();
        } catch (const Failure&) {
        }
    }
    LecturaAbierta(const LecturaAbierta&) = delete;
    LecturaAbierta& operator=(const LecturaAbierta&) = delete;
    void abrir()
    {
        if (m_otra)
            return;
        m_otra = BaseDatos::abrir(m_ruta, m_clave);
        m_otra->ejecutar(QStringLiteral("BEGIN"));
        // The first read of the transaction takes the shared lock, kept
        // until it ends.
        m_otra->consulta(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    void cerrar()
    {
        if (!m_otra)
            return;
        m_otra->ejecutar(QStringLiteral("ROLLBACK"));
        m_otra.reset();
    }
    bool abierta() const { return m_otra != nullptr; }

private:
    QString m_ruta;
    QString m_clave;
    std::unique_ptr<BaseDatos> m_otra;
};
