/*
 * Supplies the starting rows and small readers that the tests derived from it share. A test
 * usually calls remesa and cuenta first and then talon, which ties a document to both by the ids
 * the test has chosen. Those helpers return the id they were given, and values that vary are bound
 * and not written into the SQL. Stored amounts are whole cents, while colTalon carries the typed
 * form.
 */
#pragma once

// Rows for the document, remittance, history and log tests, written with
// plain SQL so that each test sets up exactly what it reads.

#include "BDDatosPrueba.h"
#include "Coleccion.h"
#include "MsgBox.h"
#include "VariablesGlobales.h"

#include <QDate>

class DocumentosRemesasFixture : public BDDatosPrueba {
protected:
    void SetUp() override
    {
        BDDatosPrueba::SetUp();
        // The current company for the data classes, and the same one remesa uses by default; a row
        // meant to belong to someone else has to name B02.
        gstrIdOrdenante = QStringLiteral("A01");
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('A01', 'EMPRESA UNO'), "
                           "('B02', 'EMPRESA DOS')"));
    }

    // A null description becomes "REMESA 5" for id 5, while an empty one is stored as empty, so a
    // test can have a remittance without description. The issue date is a QVariant so that a null
    // can be stored.
    static qint64 remesa(qint64 id, const QString& ordenante = QStringLiteral("A01"),
                         const QString& tipo = QStringLiteral("ZVT"), const QString& descripcion = QString(),
                         const QVariant& emision = QStringLiteral("2026-03-01"), qint64 importe = 0)
    {
        sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, Importe) "
                           "VALUES (?, ?, ?, '2026-03-01', ?, ?, ?)"),
            {id, ordenante, descripcion.isNull() ? QStringLiteral("REMESA %1").arg(id) : descripcion, emision, tipo,
             importe});
        return id;
    }

    static qint64 cuenta(qint64 id, const QString& numero, const QString& cliente = QStringLiteral("C01"),
                         const QString& nombre = QStringLiteral("CLIENTE"))
    {
        // OR IGNORE lets one client have several accounts: a client row that already exists is
        // skipped, so the first name stays and a different one passed later has no effect.
        sql(QStringLiteral("INSERT OR IGNORE INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"), {cliente, nombre});
        sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (?, ?, ?, 'ES12')"),
            {id, numero, cliente});
        return id;
    }

    // Without idCuenta the column gets NULL, a document with no account. An importe of 1000 is 10
    // €.
    static qint64 talon(qint64 id, qint64 idRemesa, const QVariant& idCuenta = QVariant(), qint64 importe = 1000,
                        int estado = 1, const QString& numDoc = QStringLiteral("1234567"),
                        const QVariant& vto = QStringLiteral("2026-04-01"), const QString& codDoc = QStringLiteral("4200"))
    {
        // The bound values follow the order of the question marks, not that of the parameters:
        // codDoc and vto go before importe.
        sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, "
                           "IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                           "VALUES (?, ?, ?, ?, '1', ?, '', ?, '', ?, '2', ?)"),
            {id, idRemesa, idCuenta, codDoc, vto, importe, numDoc, estado});
        return id;
    }

    /// Reference line, image row and log line of a document.
    static void dependientes(qint64 idTalon, qint64 idRemesa)
    {
        sql(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                           "VALUES (?, 1, 'F1', 'C', 100)"),
            {idTalon});
        sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, NombreImg) "
                           "VALUES (?, x'0102', 2, 'X.TIF')"),
            {idTalon});
        // The document id also serves as Orden, so the lines of several documents under this one
        // date stay distinct.
        sql(QStringLiteral("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion, IdRemesa, IdTalon, "
                           "Descripcion) VALUES ('2026-03-16', ?, 0, ?, ?, 'incidencia')"),
            {idTalon, idRemesa, idTalon});
    }

    // The default condition "1" is true for each row and so counts the whole table. Table and
    // condition become part of the SQL text; changing values belong in valores, which are bound.
    static qint64 cuantas(const QString& tabla, const QString& condicion = QStringLiteral("1"),
                          const QVariantList& valores = {})
    {
        return valor(QStringLiteral("SELECT count(*) FROM ") + tabla + QStringLiteral(" WHERE ") + condicion, valores)
            .toLongLong();
    }

    /// A colTalon as the entry window builds it.
    static Coleccion colTalon(const QVariant& idRemesa, const QVariant& idCta = QStringLiteral(""),
                              const QVariant& importe = QStringLiteral("12,50"),
                              const QVariant& vto = QStringLiteral("01/04/2026"))
    {
        // Amount and date are texts as typed, with a decimal comma and day first: "12,50" and 1
        // April 2026. A missing account is an empty text here, not the NULL that talon stores.
        Coleccion c;
        c.Add(0, QStringLiteral("IdTalon"));
        c.Add(idRemesa, QStringLiteral("IdRemesa"));
        c.Add(idCta, QStringLiteral("IdCtaCliente"));
        c.Add(QStringLiteral("4200"), QStringLiteral("CodDoc"));
        c.Add(QStringLiteral("3"), QStringLiteral("ChkCodDoc"));
        c.Add(vto, QStringLiteral("FechaVto"));
        c.Add(QStringLiteral(""), QStringLiteral("CobroTimbre"));
        c.Add(importe, QStringLiteral("Importe"));
        c.Add(QStringLiteral(""), QStringLiteral("RefTal"));
        c.Add(QStringLiteral("7654321"), QStringLiteral("NumDoc"));
        c.Add(QStringLiteral("5"), QStringLiteral("ChkNumDoc"));
        c.Add(1, QStringLiteral("Estado"));
        return c;
    }

    /// The values of column `alias`, one text per row.
    static QStringList columna(Recordset rs, const QString& alias)
    {
        // A NULL turns into an empty text and still takes its place, so the list has as many
        // entries as there are rows left to read.
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.value(alias).toString();
        return r;
    }
};
