#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class fpSpread;

/// The users of one company, or all users: link, unlink, create, modify,
/// delete and (double click on the picture) activate or deactivate them.
/// The opener sets the company, then opens it with Ventanas::modal.
class frmUsuarios : public QDialog {
public:
    explicit frmUsuarios(QWidget* parent = nullptr);

    QString strEmpresaElegida;
    QString strDescEmpresaElegida;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Runs a command; a failure is shown with its description, titled with
    /// its source, and the window goes on.
    void orden(const std::function<void()>& fn);
    void Refrescar();
    /// Selects the rows of the users `ids`, the first of them active; with
    /// none of them listed, the active row.
    void MarcarFilas(const QList<qint32>& ids);
    qint32 IdUsuarioFila(int fila) const;
    void cmdAlta_Click();
    void cmdModificar_Click();
    void cmdBaja_Click();
    void cmdAsociar_Click();
    void cmdDesasociar_Click();
    void sprUsuarios_DblClick(int col, int row);

    bool m_cargado = false;
    QLabel* lblEmpresa = nullptr;
    QGroupBox* FraOrdenantes = nullptr;
    QRadioButton* OptOrdAsoc = nullptr;
    QRadioButton* OptOrdTodos = nullptr;
    QPushButton* cmdAsociar = nullptr;
    QPushButton* cmdDesasociar = nullptr;
    fpSpread* sprUsuarios = nullptr;
    QPushButton* cmdAlta = nullptr;
    QPushButton* cmdBaja = nullptr;
    QPushButton* cmdModificar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};
