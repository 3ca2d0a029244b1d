#pragma once

#include "BaseDatos.h"

#include <QString>

#include <array>
#include <memory>

/// The statements an import run repeats for every document, prepared on
/// their first use and held until the run ends. Each is run as the
/// connection's own statement (`Execute`): a refused duplicate is a row
/// not written.
class SentenciasImportacion {
public:
    enum Cual { AltaTalon, SumaRemesa, AltaReferencia, AltaCliente, AltaCuenta, Cuantas };

    /// The statement `cual`, prepared from `sql` the first time.
    BaseDatos::Sentencia& de(Cual cual, const QString& sql);
    /// Runs the bound statement; false when it wrote no row, a refused
    /// duplicate included.
    static bool ejecutar(BaseDatos::Sentencia& sentencia);

private:
    std::array<std::unique_ptr<BaseDatos::Sentencia>, Cuantas> m_sentencias;
};
