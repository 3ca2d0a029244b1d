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

    /// The amounts a run adds to one remittance's total, kept here and
    /// written once (CRemesasDB::SumarImporteImport, EscribirSumaImport).
    struct TotalRemesa {
        enum Estado {
            Ninguna,  ///< nothing kept
            Diferida, ///< `total` is what the row would hold now
            SinFila,  ///< no row of the company has that key: nothing to write
            Directa,  ///< a stored total that is no whole number: added row by row
        };
        Estado estado = Ninguna;
        qint64 remesa = 0;
        QString ordenante;
        qint64 total = 0;
        bool sumada = false; ///< some amount was added since the row was read
    };
    TotalRemesa& suma() { return m_suma; }

private:
    TotalRemesa m_suma;
    std::array<std::unique_ptr<BaseDatos::Sentencia>, Cuantas> m_sentencias;
};
