#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// Creates ("ALTA") or modifies ("MODIFICACION") one company; the company
/// logic reads and writes its controls by name (ControlesFichaEmpresa). The
/// opener sets the public variables, then opens it with Ventanas::modal.
class frmAñadirEmpresa : public QDialog {
public:
    explicit frmAñadirEmpresa(QWidget* parent = nullptr);

    QString strMotivo;
    qint32 lngIdAdministrador = 0;
    QString strCIF;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdxAceptarEleccion_Click();
    bool blnValidarEmpresa();
    bool blnGuardarEmpresa();
    void aviso(const QString& texto);

    bool m_cargado = false;
    QLineEdit* txtCIF = nullptr;
    QLineEdit* txtNombre = nullptr;
    QLineEdit* txtPlaza = nullptr;
    QLineEdit* txtNumero = nullptr;
    QLineEdit* txtLocalidad = nullptr;
    QLineEdit* txtRepresentante = nullptr;
    QLineEdit* txtDomicilio = nullptr;
    QPushButton* cmdxAceptarEleccion = nullptr;
    QPushButton* cmdxCancelar = nullptr;
    QCheckBox* ChkImportado = nullptr;
};
