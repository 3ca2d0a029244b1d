/*
 * Carries a document's reference lines between a grid and the overloads that work on lists.
 * Loading appends one grid row per line; saving reads the rows back in the same order and returns
 * the list overload's result.
 */
#include "CTalonesCtrl.h"

#include "Failure.h"
#include "TextoNumerico.h"
#include "fpSpread.h"

namespace {

// The reference grid's columns.
constexpr int kColFactura = 1;
constexpr int kColConcepto = 2;
constexpr int kColImporte = 3;

/// The amount cell of `fila` as the grid shows it: the run's decimal and
/// thousands separators, two decimals.
void ajustarImporte(fpSpread* grid, int fila)
{
    grid->setRow(fila);
    grid->setCol(kColImporte);
    grid->setCellType(CellType::Float);
    const QString decimal = TextoNumerico::separadorDecimal();
    const QString miles = Tools::strSeparadorMiles();
    // A missing decimal separator falls back to a comma, and a missing thousands separator to a
    // null character.
    grid->setTypeFloatDecimalChar(decimal.isEmpty() ? QLatin1Char(',') : decimal.at(0));
    grid->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
    grid->setTypeFloatDecimalPlaces(2);
}

} // namespace

void CTalonesCtrl::GetMultiReferencias(fpSpread* grid, double dblCodTalon)
{
    const QList<LineaReferencia> lineas = GetMultiReferencias(dblCodTalon);
    grid->setMaxRows(0);
    for (const LineaReferencia& linea : lineas) {
        // Grid rows count from 1, so the new row's number equals the new row total.
        const int fila = grid->MaxRows() + 1;
        grid->setMaxRows(fila);
        grid->SetActiveCell(kColFactura, fila);
        grid->SetText(kColFactura, fila, linea.numFact);
        grid->SetText(kColConcepto, fila, linea.concepto);
        // The cell becomes numeric before its text is set, so the amount goes into a cell that
        // already has the run's separators.
        ajustarImporte(grid, fila);
        grid->SetText(kColImporte, fila, linea.importe);
    }
}

qint16 CTalonesCtrl::UpdateReferenciasTalon(fpSpread* grid, double dblCodTalon)
{
    QList<LineaReferencia> filas;
    const int total = grid->MaxRows();
    for (int fila = 1; fila <= total; ++fila) {
        // Applied again before reading, so each amount is read from a cell with the current
        // separators.
        ajustarImporte(grid, fila);
        filas.append({grid->GetText(kColFactura, fila), grid->GetText(kColConcepto, fila),
                      grid->GetText(kColImporte, fila)});
    }
    return UpdateReferenciasTalon(dblCodTalon, filas);
}
