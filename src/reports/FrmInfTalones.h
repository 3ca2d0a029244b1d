#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class fpSpread;

/// The documents report's options: the remittance type, the send state (and
/// day), the remittances of that choice in a grid with multiple selection,
/// and the document states. It stays open after each report.
class FrmInfTalones : public QDialog {
    Q_OBJECT
public:
    explicit FrmInfTalones(QWidget* parent = nullptr);

    QLabel* LblRemesas;
    QLabel* LblDesc;
    QRadioButton* optTipo[4];
    QRadioButton* optPendienteEnvio;
    QRadioButton* optPorFecha;
    QDateEdit* dtpFechaEnvio;
    fpSpread* SprRemesas;
    QCheckBox* ChkRemesas;
    QCheckBox* ChkActivos;
    QCheckBox* chkErroneos;
    QCheckBox* chkDesactivados;
    QPushButton* CmdAceptar;
    QPushButton* CmdCancelar;

    /// The type code of the chosen option.
    QString tipoElegido() const;

    void CargarRemesasInforme();
    void CmdAceptar_Click();
    void ChkRemesas_Click();
    void SprRemesas_Click(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Runs `fn`; a failure shows its number and description in a critical
    /// box titled with the window's caption, and the window stays as it is.
    void proteger(const std::function<void()>& fn);
    void seleccionarTodas(bool on);
};
