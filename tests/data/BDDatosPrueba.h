#pragma once

// Fixture for data-class tests: a fresh encrypted database made from
// src/resources/schema.sql in a temporary folder, opened through
// gobjConexion with the key in gstrPasswordBD, and no forced clash pending.
// Derive test fixtures from BDDatosPrueba (it derives from ZviTest).

#include "BaseDatos.h"
#include "Failure.h"
#include "ReintentoClave.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QFile>

class BDDatosPrueba : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        ReintentoClave::olvidarChoques();
        gstrPasswordBD = QStringLiteral("clave de prueba");
        ruta = carpeta.file(QStringLiteral("datos.mcr"));
        QFile f(sourcePath(QStringLiteral("src/resources/schema.sql")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        BaseDatos::crearDesdeEsquema(ruta, gstrPasswordBD, QString::fromUtf8(f.readAll()));
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
    }
    void TearDown() override
    {
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ReintentoClave::olvidarChoques();
        ZviTest::TearDown();
    }

    /// Runs a statement on the test database (for setting up rows).
    static void sql(const QString& texto, const QVariantList& valores = {}) { gdbDatos->ejecutar(texto, valores); }
    /// First column of the first row, Null when there is none.
    static QVariant valor(const QString& texto, const QVariantList& valores = {})
    {
        Recordset rs = gdbDatos->consulta(texto, valores);
        return rs.Eof() ? QVariant() : rs.value(0);
    }


    /// The column names of a result set, in order.
    static QStringList columnas(const Recordset& rs)
    {
        QStringList r;
        for (int i = 0; i < rs.FieldCount(); ++i)
            r << rs.FieldName(i);
        return r;
    }

    TempFolder carpeta;
    QString ruta;
};
