#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

/// Makes a user whose stored password must be replaced give a new one twice;
/// it is stored for the user code in `txtUsuario` (set by the logon window).
class FrmConfirmPasword : public QDialog {
public:
    explicit FrmConfirmPasword(QWidget* parent = nullptr);

    /// The logon found a password that must be replaced: the window asks for
    /// a new one and says why it refuses an empty one or the default.
    void exigirNueva();

    QLineEdit* txtUsuario = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtConfirmar = nullptr;

private:
    void cmdAceptar_Click();

    QLabel* Label1 = nullptr;
    QLabel* lblpassword = nullptr;
    QLabel* lblConfirmar = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    bool m_nueva = false;
};
