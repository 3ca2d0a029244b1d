#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class fpSpread;

/// The import log of the run's company, one import run at a time: the days
/// with log lines, the runs of the chosen day (the first shown at once), the
/// lines of the run; the run can be printed and its log deleted.
class FrmConsultaLog : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsultaLog(QWidget* parent = nullptr);

    QGroupBox* fraControles;
    QLabel* lblFecha;
    QComboBox* cboFecha;
    QLabel* lblOrden;
    QComboBox* cboOrden;
    QPushButton* cmdEliminar;
    QPushButton* cmdImprimir;
    QPushButton* CmdSalir;
    fpSpread* sprImporLog;

    void cboFecha_Click();
    void cboOrden_Click();
    void sprImporLog_Click(int col, int row);
    void cmdEliminar_Click();
    void cmdImprimir_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ImprimirLog();
    /// The run of the run combo as a whole number.
    qint32 orden() const;
    void bloquear(bool on);
    /// The box of a failed handler: `texto`, the number, a blank and the
    /// description; exclamation icon, the window's title.
    void fallo(int texto, const class Failure& f);
};
