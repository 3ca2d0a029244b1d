#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

/// The closing countdown of the inactivity control: 30 seconds, then the
/// idle counter is set to -1 (the run is closing) and the window closes. The
/// cancel button sets the counter to 0 and stops the countdown.
class FrmCerrarApp : public QDialog {
    Q_OBJECT
public:
    explicit FrmCerrarApp(QWidget* parent = nullptr);

    /// Shows a fresh countdown modally over `propietario`; returns when it
    /// has closed (the outcome is in glngContadorInactividad).
    static void Mostrar(QWidget* propietario);

    /// Ticks of TmrFin since the window was loaded.
    int mintContador = 0;

    QLabel* Label1;
    QLineEdit* TxtTiempo;
    QLabel* Label2;
    QPushButton* cmdCancelar;
    QTimer* TmrFin;

public slots:
    void TmrFin_Timer();
    void cmdCancelar_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
