#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class fpSpread;

/// "Selección de Cliente": the customers whose name begins with the name of
/// the capture grid's active row, searched by the beginning of the name;
/// Aceptar writes the chosen code and name into that row and marks it
/// changed. The opener reads LblCodSel: empty when nothing was chosen.
class frmSelCliente : public QDialog {
    Q_OBJECT
public:
    /// `sprOrdenes` is the capture grid whose active row receives the choice.
    frmSelCliente(fpSpread* sprOrdenes, QWidget* parent = nullptr);

    /// The starting filter of the list and the starting search text; set
    /// before the window is shown.
    QString mstrCliente;

    QLineEdit* txtBuscar;
    QPushButton* CmdBuscar;
    fpSpread* sprClientes;
    QLabel* lblCodCli;
    QLabel* Label2;
    QLabel* LblCodSel;
    QPushButton* cmdxAceptarCliente;
    QPushButton* cmdxCancelarCliente;

    /**
     * Looks in column 2 of `sprSpread` (unless hidden) for a row whose text
     * begins with `strBuscar` (any case, no trimming), from `intRow` to the
     * end and then from the top; selects and shows the row found. `intCol`
     * becomes 1; `intRow` the row after the hit (1 after the last row).
     * Without a hit nothing moves; with `blnmsg` the user is told.
     */
    static void BusquedasSpreadTotal(fpSpread* sprSpread, const QString& strBuscar, int& intCol, int& intRow,
                                     bool blnmsg = false);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void CargaClientes();
    void Buscar(bool blnMensajes);
    void MostrarActiva();
    void Aceptar();
    void sprClientes_Click(int col, int row);
    void sprClientes_KeyUp(int& keyCode, int shift);
    void sprClientes_KeyPress(int& keyAscii);

    fpSpread* m_sprOrdenes;
    int mintColBuscar = 2;
    int mintRowBuscar = 1;
    /// The row Aceptar takes; 0 after a sort until a row is chosen again.
    int m_filaActual = 0;
    bool m_cargada = false;
};
