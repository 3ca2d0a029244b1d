#pragma once

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

/// Choosing the reader model: one ticked line of the complete models. The
/// choice is recorded at once and takes effect at the next start; the
/// window offers to end the run, which closes the database with the exit
/// compaction and then hands over to `salir`.
class frmSelLectora : public QDialog {
    Q_OBJECT
public:
    using Salir = std::function<void()>;
    explicit frmSelLectora(Salir salir, QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* List1;
    QGroupBox* Frame1;
    QLabel* Label3;
    QPushButton* CmdxAceptar;
    QPushButton* cmdxCancelar;

public slots:
    void CmdxAceptar_Click();
    void cmdxCancelar_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CargarLectoras();
    void List1_ItemCheck(QListWidgetItem* item);
    void List1_DblClick();
    void marcarSolo(QListWidgetItem* item);

    Salir m_salir;
    bool m_marcando = false;
};
