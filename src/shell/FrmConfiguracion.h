#pragma once

#include <QDialog>

class ControlInactividad;
class QLabel;
class QLineEdit;
class QPushButton;

/// The configuration window: the folders the settings file fixes (shown,
/// never changed) and the inactivity limit, which it stores and applies to
/// the main window's inactivity control at once.
class FrmConfiguracion : public QDialog {
    Q_OBJECT
public:
    /// `inactividad` is the main window's control; null when there is none.
    explicit FrmConfiguracion(ControlInactividad* inactividad, QWidget* parent = nullptr);

    /// Something was typed into the inactivity box since the window opened.
    bool blnModificado = false;

    QLabel* Picture1;
    QLabel* LblConfiguracion;
    QLabel* Texto;
    QLabel* LblExport;
    QLabel* lblRutaExport;
    QLabel* LblHist;
    QLabel* lblRutaHist;
    QLabel* LblBackup;
    QLabel* LblDirBackup;
    QLabel* Label1;
    QLineEdit* txtInactividad;
    QLabel* Label2;
    QPushButton* cmdAceptar;

public slots:
    void cmdAceptar_Click();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ControlInactividad* m_inactividad;
};
