#pragma once

#include "EstadoBusqueda.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class fpSpread;

/// What the two search dialogs over the main window's grids share: a field
/// list, a text box and the Buscar and Cancelar buttons. The first matching
/// row is selected in the grid and the dialog closes; the main window's
/// search state then holds the search for "Buscar siguiente".
class DialogoBusqueda : public QDialog {
    Q_OBJECT
public:
    /// Public state: the grid column of the chosen field; 0 when none.
    qint16 COL_ELEGIDA = 0;

    QGroupBox* Frame1;
    QLabel* lblCampo;
    QComboBox* CboCampos;
    QLabel* lblTexto;
    QLineEdit* txtBuscar;
    QPushButton* CmdBuscar;
    QPushButton* CmdCancelar;

public slots:
    void CmdBuscar_Click();
    void CmdCancelar_Click();

protected:
    /// One field of the list and the grid column it searches.
    struct Campo {
        QString texto;
        qint16 columna;
    };

    DialogoBusqueda(const QString& nombre, const QString& titulo, int maxTexto, QList<Campo> campos, qint16 colImporte,
                    fpSpread* grid, EstadoBusqueda& estado, QWidget* parent);

    /// A field became chosen or not (COL_ELEGIDA already set).
    virtual void campoCambiado() {}
    /// The search found row `fila` and the state was updated.
    virtual void encontrado(qint32 fila) = 0;

    EstadoBusqueda& estado() { return m_estado; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CboCampos_Change(const QString& texto);
    void CboCampos_Click();

    QList<Campo> m_campos;
    qint16 m_colImporte;
    fpSpread* m_grid;
    EstadoBusqueda& m_estado;
};
