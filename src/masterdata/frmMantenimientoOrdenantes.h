#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class fpSpread;

/// The run company's own bank accounts and the run user's links to them:
/// two views of the accounts (linked to the user, all), the account panel
/// saved through the company logic (which reads and writes the panel by
/// name, ControlesCuentaEmpresa), delete, and link and unlink one or all.
/// The button rules and the delete are CuentasEmpresa's.
class frmMantenimientoOrdenantes : public QDialog {
public:
    explicit frmMantenimientoOrdenantes(QWidget* parent = nullptr);

    /// The load; runs once, when the window is first shown.
    void Form_Load();
    /// True once a key was typed into the panel since the last save.
    bool Modificado() const { return mblnModificado; }

    void OptCUeAsoc_Click();
    void OptCueTodos_Click();
    void sprCuenta_Click(int col, int row);
    void cmdAltaCuentas_Click();
    void cmdAceptar_Click();
    void cmdBajaCuentas_Click();
    void cmdAsociar_Click();
    void cmdAsocTodos_Click();
    void cmdDesasociar_Click();
    void cmdDesasocTodos_Click();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InicializarFormulario();
    void CargarCuentas(bool blnAsociadas);
    void GestionaBotones();
    bool blnGrabarCuenta();
    void AsociarCuentas(bool blnTodas);
    void DesasociarCuentas(bool blnTodas);
    void VaciarPanel();
    /// Account (20 digits) and company of the grid's active row.
    std::pair<QString, QString> FilaActiva() const;
    void sprCuenta_KeyUp(int keyCode);

    bool m_cargada = false;
    bool mblnModificado = false;

    QLabel* lblUsuario = nullptr;
    QRadioButton* OptCUeAsoc = nullptr;
    QRadioButton* OptCueTodos = nullptr;
    QPushButton* cmdAltaCuentas = nullptr;
    QPushButton* cmdBajaCuentas = nullptr;
    fpSpread* sprCuenta = nullptr;
    QPushButton* cmdAsociar = nullptr;
    QPushButton* cmdDesasociar = nullptr;
    QPushButton* cmdAsocTodos = nullptr;
    QPushButton* cmdDesasocTodos = nullptr;
    QLabel* lblIdOrdenante = nullptr;
    QLabel* lblNombre = nullptr;
    QWidget* fraImportado = nullptr;
    QCheckBox* ChkImportado = nullptr;
    QGroupBox* FraContrato = nullptr;
    QLineEdit* txtIBAN = nullptr;
    QLineEdit* txtEntidad = nullptr;
    QLineEdit* txtOficina = nullptr;
    QLineEdit* txtDC = nullptr;
    QLineEdit* txtCuenta = nullptr;
    QLineEdit* txtalias = nullptr;
    QLineEdit* txtDescCta = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};
