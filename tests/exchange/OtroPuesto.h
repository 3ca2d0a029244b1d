#pragma once

#include "BaseDatos.h"
#include "Failure.h"

#include <QScopeGuard>
#include <QString>
#include <QVariant>

#include <memory>

/// Another workstation's Yes that ends the sends in progress as not
/// confirmed, on its own connection to the database at `rutaBD`, waiting only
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
    sql += QStringLiteral(" WHERE IFNULL(Etapa, '') <> 'marcado'");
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
