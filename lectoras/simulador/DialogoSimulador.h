#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

/// The simulated reader's own set-up dialog: its image folder, auxiliary
/// image type, script and pace, saved into its Config.ini on accept.
class DialogoSimulador final : public QDialog {
    Q_OBJECT
public:
    DialogoSimulador(const QString& configIni, QWidget* parent);

    void accept() override;

private:
    QString m_configIni;
    QLineEdit* m_dirImg;
    QLineEdit* m_tipoAux;
    QLineEdit* m_guion;
    QSpinBox* m_ritmo;
    QCheckBox* m_activa;
    QLabel* m_aviso;
};
