#pragma once

// Fixture for the users, customers and companies data classes: the test
// database of BDDatosPrueba with helpers that lay rows directly.

#include "BDDatosPrueba.h"
#include "Coleccion.h"
#include "PasswordHash.h"
#include "Recordset.h"

#include <QStringList>

class PersonasEmpresasFixture : public BDDatosPrueba {
protected:
    /// Rows of `tabla` meeting `donde` (a condition with bound values).
    static qint64 filas(const QString& tabla, const QString& donde = QString(), const QVariantList& valores = {})
    {
        return valor(QStringLiteral("SELECT count(*) FROM ") + tabla
                         + (donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde),
                     valores)
            .toLongLong();
    }

    /// A cheap hash: verifying reads the cost from the stored value.
    static QString hashBarato(const QString& password) { return PasswordHash::hash(password, 1000); }

    static qint32 usuario(const QString& codigo, const QVariant& pasword, const QString& permisos, int activo = -1,
                          const QString& nombre = QString())
    {
        sql(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Pasword, Nombre, Permisos, Activo) VALUES (?, ?, ?, ?, ?)"),
            {codigo, pasword, nombre.isEmpty() ? codigo : nombre, permisos, activo});
        return qint32(gdbDatos->ultimoId());
    }

    static void empresa(const QString& id, const QString& nombre)
    {
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre, Importada) VALUES (?, ?, 0)"), {id, nombre});
    }
    static void remesa(qint64 id, const QString& ordenante, const QString& tipo = QStringLiteral("ZVT"))
    {
        sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo, Importe) VALUES (?, ?, 'R', ?, 0)"),
            {id, ordenante, tipo});
    }
    static void cliente(const QString& codigo, const QVariant& nombre = QVariant())
    {
        sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"), {codigo, nombre});
    }
    static void cuentaCliente(qint64 id, const QString& cuenta, const QString& cliente, const QVariant& iban = QVariant())
    {
        sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (?, ?, ?, ?)"),
            {id, cuenta, cliente, iban});
    }
    /// A document with an image row, two reference lines and an import-log line.
    static void talonCompleto(qint64 id, qint64 remesa, qint64 cuenta)
    {
        sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Estado) VALUES (?, ?, ?, 1)"),
            {id, remesa, cuenta});
        sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (?, 'x.TIF')"), {id});
        sql(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion) VALUES (?, 1), (?, 2)"), {id, id});
        sql(QStringLiteral("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion, IdRemesa, IdTalon, Descripcion) "
                           "VALUES ('2026-03-16', 1, ?, ?, ?, 'aviso')"),
            {id, remesa, id});
    }


    /// Every row of a set, each as its columns' texts joined by "|".
    static QStringList leer(Recordset rs)
    {
        QStringList r;
        if (rs.isNull())
            return r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList celdas;
            for (int i = 0; i < rs.FieldCount(); ++i)
                celdas << (rs.value(i).isValid() ? rs.value(i).toString() : QStringLiteral("<null>"));
            r << celdas.join(QLatin1Char('|'));
        }
        return r;
    }
};
