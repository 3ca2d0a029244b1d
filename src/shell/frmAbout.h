#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

/// The about box: product name, version text and the system information.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Picture1;
    QLabel* Picture2;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QPushButton* cmdSysInfo;
    QPushButton* cmdCerrar;

public slots:
    void cmdSysInfo_Click();
    void cmdCerrar_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
