#pragma once

#include <QString>

/// An active document already presented with the same account and number:
/// the remittance that holds it and the company that owns that remittance.
struct DocumentoExistente {
    bool existe = false;
    QString descripcion;   // Remesas.Descripcion, "" when Null
    QString idOrdenante;   // owner of the remittance
    QString nombreEmpresa; // Ordenantes.Nombre, "" when Null
};
