/*
 * Adapts one row of an fpSpread to FilaValidacion by adding the stored row number to each cell
 * call. It keeps the grid pointer without owning it, so the grid must outlive the adapter.
 */
#include "FilaValidacionSpread.h"

#include "fpSpread.h"

FilaValidacionSpread::FilaValidacionSpread(fpSpread* grid, int fila)
    : m_grid(grid)
    , m_fila(fila)
{
}

QString FilaValidacionSpread::nombreGrid() const
{
    return m_grid->objectName();
}

QString FilaValidacionSpread::texto(int columna) const
{
    return m_grid->GetText(columna, m_fila);
}

void FilaValidacionSpread::fijarTexto(int columna, const QString& texto)
{
    m_grid->SetText(columna, m_fila, texto);
}

void FilaValidacionSpread::activarCelda(int columna)
{
    m_grid->SetActiveCell(columna, m_fila);
}
