#pragma once

class QCheckBox;
class QLineEdit;
class QWidget;

/// The company window's controls (frmAñadirEmpresa) as the company logic
/// reads and writes them.
struct ControlesFichaEmpresa {
    QLineEdit* txtCIF = nullptr;
    QLineEdit* txtNombre = nullptr;
    QLineEdit* txtPlaza = nullptr;
    QLineEdit* txtLocalidad = nullptr;
    QLineEdit* txtNumero = nullptr;
    QLineEdit* txtRepresentante = nullptr;
    QLineEdit* txtDomicilio = nullptr;
    QCheckBox* ChkImportado = nullptr;

    /// Finds every control on `ventana`; a missing one fails with 91.
    static ControlesFichaEmpresa de(QWidget* ventana);
};
