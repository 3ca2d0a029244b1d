#pragma once

#include "BaseDatos.h"
#include "CExportImport.h"
#include "EnvioFixture.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"

#include <QScopeGuard>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

/// Another workstation's Yes that ends the sends in progress (neither marked
/// nor completed) as not confirmed, on its own connection to the database at `rutaBD`, waiting only
/// briefly for the database: true when it marked one. `copia`, when given, is
/// where its clerk was told the history copy is.
inline bool terminarEnOtroPuesto(const QString& rutaBD, const QString& clave, const QString& copia = QString())
{
    const int espera = BaseDatos::tiempoEspera();
    BaseDatos::fijarTiempoEspera(100);
    const auto restaurar = qScopeGuard([espera] { BaseDatos::fijarTiempoEspera(espera); });
    QString sql = QStringLiteral("UPDATE EnviosEnCurso SET Etapa = 'marcado', Motivo = 'suyo', Reclamado = ''");
    QVariantList valores;
    if (!copia.isEmpty()) {
        sql += QStringLiteral(", CopiaEn = ?");
        valores << copia;
    }
    sql += QStringLiteral(" WHERE IFNULL(Etapa, '') NOT IN ('marcado', 'completado')");
    try {
        std::unique_ptr<BaseDatos> otro = BaseDatos::abrir(rutaBD, clave);
        const int nivel = otro->abrirNivel();
        const qint64 marcadas = otro->ejecutar(sql, valores);
        otro->confirmarNivel(nivel);
        return marcadas > 0;
    } catch (const Failure&) {
        return false;
    }
}

/// Another workstation holding the write lock of the database at `ruta`
/// from `tomar()` until `soltar()` or the guard goes.
class BaseRetenida {
public:
    BaseRetenida(QString ruta, QString clave) : m_ruta(std::move(ruta)), m_clave(std::move(clave)) {}
    ~BaseRetenida()
    {
        try {
            soltar();
        } catch (const Failure&) {
        }
    }
    BaseRetenida(const BaseRetenida&) = delete;
    BaseRetenida& operator=(const BaseRetenida&) = delete;
    void tomar()
    {
        if (m_otra)
            return;
        m_otra = BaseDatos::abrir(m_ruta, m_clave);
        m_otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    }
    void soltar()
    {
        if (!m_otra)
            return;
        m_otra->ejecutar(QStringLiteral("ROLLBACK"));
        m_otra.reset();
    }
    bool tomada() const { return m_otra != nullptr; }

private:
    QString m_ruta;
    QString m_clave;
    std::unique_ptr<BaseDatos> m_otra;
};

/// One remittance of one cheque, ready to be sent; the seams a test sets to
/// stand at a step or to fail a file call are put back after it.
class UnaRemesaTest : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"));
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("101")});
    }
    void TearDown() override
    {
        CExportImport::alPaso() = nullptr;
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);
        EnvioTest::TearDown();
    }
};
