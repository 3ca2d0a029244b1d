#pragma once

#include "DialogoBusqueda.h"

/// "Buscador de Talones": searches the main window's document grid by
/// customer (column 2), due date (5), amount (4, to the cent) or account
/// (the 20 digits of column 9, digits only).
class FrmBusquedadeTalones : public DialogoBusqueda {
    Q_OBJECT
public:
    FrmBusquedadeTalones(fpSpread* sprTalones, EstadoBusqueda& estado, QWidget* parent = nullptr);

    static constexpr qint16 kColCuenta = 9;

protected:
    void campoCambiado() override;
    void encontrado(qint32 fila) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
