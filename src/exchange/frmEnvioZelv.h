#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

/// The send dialog, after a send file was written whole: send it to the
/// bank now (the export window then opens the send page) or later. Its
/// answer is "1" (now) or "0" (later); the close box answers as
/// `CmdAceptar` would with the option chosen at that moment, so that a
/// close with the default option means send now; Esc leaves it for later.
class frmEnvioZelv : public QDialog {
public:
    explicit frmEnvioZelv(QWidget* parent = nullptr);

    /// The answer once closed.
    QString strEleccion() const { return m_respuesta; }

    QLabel* Picture1;
    QLabel* LblRemesa;
    QRadioButton* OptAccion[2];
    QPushButton* CmdAceptar;

    void CmdAceptar_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_respuesta = QStringLiteral("0");
    bool m_cerrando = false;
};
