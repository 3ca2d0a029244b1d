#pragma once

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
class fpSpread;

/// The company-account window's controls (frmMantenimientoOrdenantes) as the
/// company logic reads and writes them.
struct ControlesCuentaEmpresa {
    QLabel* lblIdOrdenante = nullptr;
    QLabel* lblNombre = nullptr;
    QCheckBox* ChkImportado = nullptr;
    QLineEdit* txtIBAN = nullptr;
    QLineEdit* txtEntidad = nullptr;
    QLineEdit* txtOficina = nullptr;
    QLineEdit* txtDC = nullptr;
    QLineEdit* txtCuenta = nullptr;
    QLineEdit* txtalias = nullptr;
    QLineEdit* txtDescCta = nullptr;
    QAbstractButton* cmdAltaCuentas = nullptr;
    fpSpread* sprCuenta = nullptr;

    /// Finds every control on `ventana`; a missing one fails with 91.
    static ControlesCuentaEmpresa de(QWidget* ventana);
};
