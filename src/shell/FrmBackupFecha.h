#pragma once

#include "MantenimientoBD.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;

/// The optimized backup: a backup of the database, then the purge of the
/// remittances issued on or before the chosen day. Whenever the window
/// closes, `alCerrar` rebuilds the main window's tree (a failure there is
/// ignored).
class FrmBackupFecha : public QDialog {
    Q_OBJECT
public:
    FrmBackupFecha(Tools::DepurarRemesas depurar, std::function<void()> alCerrar, QWidget* parent = nullptr);

    /// The date as the purge reads it back: the run's short-date text.
    static QString textoFecha(const QDate& fecha);

    QLabel* lblFecha;
    QDateEdit* dtpFechaBack;
    QPushButton* cmdxAceptar;
    QPushButton* CmdxSalir;

public slots:
    void cmdxAceptar_Click();
    void CmdxSalir_Click();
    void done(int resultado) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Tools::DepurarRemesas m_depurar;
    std::function<void()> m_alCerrar;
};
