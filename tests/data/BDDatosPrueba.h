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
#include <QTemporaryDir>

#include <stdexcept>

class BDDatosPrueba : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        ReintentoClave::olvidarChoques();
        gstrPasswordBD = QStringLiteral("clave de prueba");
        ruta = carpeta.file(QStringLiteral("datos.mcr"));
        ASSERT_TRUE(QFile::copy(plantilla(), ruta));
        QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
    }
    void TearDown() override
    {
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ReintentoClave::olvidarChoques();
        ZviTest::TearDown();
    }

    /// The empty database, made once per test executable: each test opens a
    /// copy of it, one key derivation instead of two.
    static QString plantilla()
    {
        static QTemporaryDir carpetaPlantilla;
        static const QString r = [] {
            const QString destino = carpetaPlantilla.filePath(QStringLiteral("plantilla.mcr"));
            QFile f(sourcePath(QStringLiteral("src/resources/schema.sql")));
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("schema.sql not found");
            BaseDatos::crearDesdeEsquema(destino, QStringLiteral("clave de prueba"), QString::fromUtf8(f.readAll()));
            return destino;
        }();
        return r;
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
