#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// Creates or modifies one user; the user logic reads and writes its
/// controls by name (ControlesFichaUsuario). The opener sets the public
/// variables, then opens it with Ventanas::modal; it loads when shown.
class frmMantUsuarios : public QDialog {
public:
    explicit frmMantUsuarios(QWidget* parent = nullptr);

    qint32 mlngUsuario = 0;
    QString mstrEmpresa;
    bool mblnCargar = false;
    bool mblnAlta = false;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CargarDatosUsuario();
    void cmdAceptar_Click();
    bool blnGuardarUsuario();

    bool m_cargado = false;
    QLineEdit* txtUsuario = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtConfirmar = nullptr;
    QLineEdit* txtDescripcion = nullptr;
    QCheckBox* chkActivo = nullptr;
    QCheckBox* chkAdministra = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};
