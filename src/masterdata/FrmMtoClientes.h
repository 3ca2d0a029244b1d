#pragma once

#include "FichaCliente.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class fpSpread;

/// The customers (drawers of the documents, shared by every company) with
/// their accounts and IBANs: the customer grid, the selected customer's
/// accounts, the edit panel, new customer, new account, the save and the two
/// deletes. The checks and writes of the save are FichaCliente's; the
/// deletes are the customer logic's cascades.
class FrmMtoClientes : public QDialog {
public:
    explicit FrmMtoClientes(QWidget* parent = nullptr);

    /// The load; runs once, when the window is first shown.
    void Form_Load();

    void CargaClientes();
    void RellenaCliente();
    static bool blnHayFilas(const fpSpread* Spread);
    void GestionaBotonesEdicion();
    void RellenaCuentaCliente(const QString& strCta, const QString& strIBAN);

    /// A customer row chosen by the clerk: with pending edits on another
    /// row he is asked first.
    void sprClientes_Click(int col, int row);
    void sprCuentas_Click(int col, int row);
    void cmdAltaCli_Click();
    void cmdAltaCta_Click();
    void cmdAceptar_Click();
    void cmdBajaCli_Click();
    void cmdBajaCta_Click();

    // The window's state, read by the tests.
    bool mblnModificado = false;
    bool mblnCuenta = false;
    bool mblnAltaCuenta = false;
    bool mblnAltaCliente = false;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The customer row's selection itself (also after a save or a delete).
    void SeleccionarCliente(int col, int row);
    /// The account row showing `mostrada` (as the grid shows it), when the
    /// customer has it, becomes the one in the panel.
    void SeleccionarCuenta(const QString& mostrada);
    void LimpiarControles();
    void HabilitarDatosCliente(bool habilitar);
    void GestionaBotones(bool estado);
    void MostrarPanelCuenta();
    void LimpiarCuenta();
    bool blnGrabar();
    bool blnValidaDatos(FichaCliente::Panel& p);
    FichaCliente::Panel LeerPanel() const;
    void Rechazar(const FichaCliente::Rechazo& r);
    void MostrarFallo(long numero, const QString& descripcion);
    void sprKeyUp(fpSpread* grid, int keyCode);
    bool edicionesEnClienteGuardado() const;
    /// Text pasted (or dropped, `insertar` false) into an account box: a
    /// whole account fills every box of it; what fits the box goes in it
    /// (when `insertar`) as an edit; anything else is refused with a word.
    /// True when it was dealt with here.
    bool PegarEnCuenta(QLineEdit* caja, const QString& texto, bool insertar);

    bool m_cargada = false;
    /// The customer row on show, which a click elsewhere leaves.
    int m_filaCliente = 0;

    QPushButton* cmdAltaCli = nullptr;
    QPushButton* cmdBajaCli = nullptr;
    fpSpread* sprClientes = nullptr;
    QPushButton* cmdAltaCta = nullptr;
    QPushButton* cmdBajaCta = nullptr;
    fpSpread* sprCuentas = nullptr;
    QWidget* FraClteGenerico = nullptr;
    QLineEdit* txtClaveCli = nullptr;
    QLineEdit* txtNombreCli = nullptr;
    QLineEdit* txtReferenciaCli = nullptr;
    QLineEdit* txtTelefonoCli = nullptr;
    QLineEdit* txtMovilCli = nullptr;
    QLineEdit* txtEmailCli = nullptr;
    QWidget* fraIBAN = nullptr;
    QLineEdit* txtIBAN = nullptr;
    QWidget* fraCuenta = nullptr;
    QLineEdit* txtEntidad = nullptr;
    QLineEdit* txtOficina = nullptr;
    QLineEdit* txtDC = nullptr;
    QLineEdit* txtCuenta = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QLabel* lblNumCta = nullptr;
    QLabel* lblIBAN = nullptr;
};
