#pragma once

#include <QString>

/// One row of the main window's document grid, in its column order, with
/// the texts the grid shows.
struct FilaTalonRemesa {
    int imagen = 9;            // 1: state picture, index in the main window's image list (7, 8, 9, 12)
    QString cliente;           // 2: customer name, "GENERICO" or ""
    QString cuenta;            // 3: the account's four parts joined by "·"
    QString importe;           // 4: "#,##0.00", "" for none
    QString fechaVto;          // 5: in gstrFormatoFecha, "" for none
    QString idTalon;           // 6 (hidden)
    QString numDoc;            // 7
    QString codDoc;            // 8
    QString cuentaSinFormato;  // 9 (hidden): the 20 digits
    QString estado;            // 10 (hidden): the state, following the picture

    bool operator==(const FilaTalonRemesa&) const = default;
};
