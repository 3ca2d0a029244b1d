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
};
