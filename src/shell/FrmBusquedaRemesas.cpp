/*
 * Clears gblnBusquedaRemesa when the dialog is made and sets it only when a search finds a row, so
 * after a cancelled search the flag stays false.
 */
#include "FrmBusquedaRemesas.h"

#include "TablaTextos.h"
#include "VariablesGlobales.h"

FrmBusquedaRemesas::FrmBusquedaRemesas(fpSpread* sprRemesas, EstadoBusqueda& estado, QWidget* parent)
    : DialogoBusqueda(QStringLiteral("FrmBusquedaRemesas"), QStringLiteral("Buscador de Remesas"), 50,
                      {{LoadResString(10042), 2}, {LoadResString(10590), 3}}, 3, sprRemesas, estado, parent)
{
    gblnBusquedaRemesa = false;
}

void FrmBusquedaRemesas::encontrado(qint32 fila)
{
    estado().lngRowSelRem = fila;
    // The main window's refresh keeps the row this search selected.
    gblnBusquedaRemesa = true;
}
