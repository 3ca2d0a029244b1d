#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

/// The customers report's option: the order (key, name or account). It
/// stays open after each report.
class FrmInfClientes : public QDialog {
    Q_OBJECT
public:
    explicit FrmInfClientes(QWidget* parent = nullptr);

    QLabel* LblClientes;
    QLabel* LblDesc;
    QRadioButton* OptOrdenacion[3];
    QPushButton* CmdAceptar;
    QPushButton* CmdCancelar;

    void CmdAceptar_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
