#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

/// The plain window of the run while the main window is not there: it names
/// the run's company and user and offers the change of user and the exit.
class VentanaEmpresa : public QWidget {
public:
    explicit VentanaEmpresa(const QString& strUser, QWidget* parent = nullptr);

    QString strUser;
    /// Closes the window from the program: no question.
    void Descargar();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_cierrePrograma = false;
    QLabel* lblEmpresa = nullptr;
    QLabel* lblUsuario = nullptr;
    QPushButton* cmdCambioUsuario = nullptr;
    QPushButton* cmdSalir = nullptr;
};
