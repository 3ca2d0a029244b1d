#pragma once

class QLineEdit;
class QWidget;

/// A customer window's boxes as the customer logic reads and writes them.
/// Every customer window has the six customer boxes; only the cheque-entry
/// window has the four account boxes, so each group is found on its own.
struct ControlesDatosCliente {
    QLineEdit* txtClaveCli = nullptr;
    QLineEdit* txtNombreCli = nullptr;
    QLineEdit* txtReferenciaCli = nullptr;
    QLineEdit* txtTelefonoCli = nullptr;
    QLineEdit* txtMovilCli = nullptr;
    QLineEdit* txtEmailCli = nullptr;

    QLineEdit* txtEntidad = nullptr;
    QLineEdit* txtOficina = nullptr;
    QLineEdit* txtDC = nullptr;
    QLineEdit* txtNumCuenta = nullptr;

    /// The six customer boxes; a missing one fails with 91.
    static ControlesDatosCliente deCliente(QWidget* ventana);
    /// The four account boxes; a missing one fails with 91.
    static ControlesDatosCliente deCuenta(QWidget* ventana);
};
