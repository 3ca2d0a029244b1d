#pragma once

#include <QDialog>

class QPushButton;

/// The report chooser of the main window's INFORMES command: the documents
/// report and the customers report, each through its option window. It
/// stays open when an option window closes.
class frmElegirInforme : public QDialog {
    Q_OBJECT
public:
    explicit frmElegirInforme(QWidget* parent = nullptr);

    QPushButton* cmdInformeTalones;
    QPushButton* cmdInformeBene;
    QPushButton* CmdCancelar;

    void cmdInformeTalones_Click();
    void cmdInformeBene_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The two report buttons are flat and show their border while the
    /// mouse is over them.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
