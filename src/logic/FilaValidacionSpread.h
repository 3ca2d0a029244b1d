#pragma once

#include "FilaValidacion.h"

class fpSpread;

/// One row of a capture grid (sprOrdenes, sprErroneos) as the validation
/// rules read and mark it.
class FilaValidacionSpread : public FilaValidacion {
public:
    FilaValidacionSpread(fpSpread* grid, int fila);

    QString nombreGrid() const override;
    QString texto(int columna) const override;
    void fijarTexto(int columna, const QString& texto) override;
    void activarCelda(int columna) override;

private:
    fpSpread* m_grid;
    int m_fila;
};
