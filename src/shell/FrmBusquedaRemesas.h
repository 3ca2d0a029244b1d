#pragma once

#include "DialogoBusqueda.h"

/// "Buscador de Remesas": searches the main window's remittance grid by
/// description (column 2) or amount (column 3, as text).
class FrmBusquedaRemesas : public DialogoBusqueda {
    Q_OBJECT
public:
    FrmBusquedaRemesas(fpSpread* sprRemesas, EstadoBusqueda& estado, QWidget* parent = nullptr);

protected:
    void encontrado(qint32 fila) override;
};
