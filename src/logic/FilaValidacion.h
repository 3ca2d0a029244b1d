#pragma once

#include <QString>

/// One row of a capture grid laid out for document validation (the account
/// in column 2, number 3, its check digit 4, code 5, its check digit 6,
/// amount 7, due date 8, bearer type 9, customer 11, incidences 16, stored
/// id 17), as the validation reads and writes it. The grid windows hand an
/// adapter over their grid's row; columns are numbered from 1.
class FilaValidacion {
public:
    virtual ~FilaValidacion() = default;
    /// The grid's control name ("sprOrdenes", "sprErroneos", …).
    virtual QString nombreGrid() const = 0;
    virtual QString texto(int columna) const = 0;
    virtual void fijarTexto(int columna, const QString& texto) = 0;
    /// Makes the row's cell of `columna` the grid's active cell.
    virtual void activarCelda(int columna) = 0;
};
