#pragma once

class QCheckBox;
class QLineEdit;
class QWidget;

/// The user form's controls (frmMantUsuarios) as the user logic reads and
/// writes them. The window also carries the whole-number property
/// "mlngUsuario": the id of the user being edited, 0 for a new user.
struct ControlesFichaUsuario {
    QLineEdit* txtUsuario = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtConfirmar = nullptr;
    QLineEdit* txtDescripcion = nullptr;
    QCheckBox* chkActivo = nullptr;
    QCheckBox* chkAdministra = nullptr;

    /// Finds every control on `ventana`; a missing one fails with 91.
    static ControlesFichaUsuario de(QWidget* ventana);
    /// The window's "mlngUsuario"; a window without it fails with 91.
    static int mlngUsuario(QWidget* ventana);
};
