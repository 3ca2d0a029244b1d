#pragma once

// Fresh encrypted databases made from the delivered schema, for the engine
// and connection tests.

#include "BaseDatos.h"
#include "Failure.h"
#include "TestSupport.h"

#include <QFile>

inline QString esquemaSql()
{
    QFile f(sourcePath(QStringLiteral("src/resources/schema.sql")));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema.sql not found");
    return QString::fromUtf8(f.readAll());
}

/// Creates `nombre` in `carpeta` from schema.sql, encrypted with `clave`.
inline QString crearBDPrueba(const TempFolder& carpeta, const QString& nombre, const QString& clave)
{
    const QString ruta = carpeta.file(nombre);
    BaseDatos::crearDesdeEsquema(ruta, clave, esquemaSql());
    return ruta;
}

