#pragma once

#include <QDialog>

class QPushButton;
class fpSpread;

/// Every company: create, modify and delete companies and go on to the
/// users of the chosen ones. The logon window sets `mlngIdAdministrador`
/// (the user working here), then opens it with Ventanas::modal.
class frmEmpresas : public QDialog {
public:
    explicit frmEmpresas(QWidget* parent = nullptr);

    qint32 mlngIdAdministrador = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CargarEmpresas();
    /// Fits the columns to their header and texts.
    void AjustarColumnas();
    /// Makes row `fila` (column 1) current and selected and gives the grid
    /// the focus.
    void FocoEnGrid(int fila);
    void cmdNueva_Click();
    void cmdModificar_Click();
    void cmdEliminar_Click();
    void cmdAceptar_Click();
    void sprEmpresas_Click(int col, int row);
    void sprEmpresas_LeaveCell(int col, int row, int newCol, int newRow);

    bool m_cargado = false;
    int mintFilaActual = 1;
    QPushButton* cmdNueva = nullptr;
    QPushButton* cmdModificar = nullptr;
    QPushButton* cmdEliminar = nullptr;
    fpSpread* sprEmpresas = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};
