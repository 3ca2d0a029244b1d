#pragma once

#include "CriteriosConsulta.h"
#include "PanelCriterios.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;
class fpSpread;

/// The document query: the clerk combines criteria line by line, "Buscar"
/// shows the company's matching documents grouped by remittance type with
/// subtotals and a total, a double click or Enter opens a document in the
/// entry window, Delete removes the selected documents and "Imprimir"
/// prints the result of the last search that ran with its description.
///
/// The rules of the panel are PanelCriterios'; the search and the rows are
/// CTalonesCtrl::FiltrarDocumentos'.
class FrmConsultaDoc : public QDialog {
public:
    explicit FrmConsultaDoc(QWidget* parent = nullptr);

    /// The window's size on a screen whose free area is `disponible`: as
    /// wide as most of the screen allows, so that a result's columns show
    /// side by side; never narrower than its design nor wider than the screen.
    static QSize tamanoInicial(const QRect& disponible);

    /// Subtotal texts of the last print ("0" for a type the result lacks).
    QString strSubtotalZVT;
    QString strSubtotalZVN;
    QString strSubtotalOET;
    QString strSubtotalOEN;
    QString strSubtotalSR;
    QString strTotalGeneral;

    /// The description of the search the grid shows ("" before the first).
    const QString& descripcionBusqueda() const { return m_descripcion; }
    /// The condition text of the last press of "Buscar".
    const QString& condicion() const { return mstrCondicion; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The eight controls of one criteria line.
    struct Linea {
        QComboBox* cboCondicion = nullptr;
        QComboBox* CboCampos = nullptr;
        QComboBox* cboCriterio = nullptr;
        QLineEdit* txtBuscar = nullptr;
        QDateEdit* dtpFecha = nullptr;
        QComboBox* CboBuscar = nullptr;
        QPushButton* cmdMas = nullptr;
        QPushButton* cmdMenos = nullptr;

        /// The eight in tab order.
        QList<QWidget*> controles() const;
    };

    void Form_Load();
    void CargarCampos();
    Linea& CrearLinea(int indice);
    void DestruirLinea(int indice);
    /// Places the live lines one step apart, in index order, and sets the
    /// tab order.
    void ColocarLineas();
    LineaCriterio Leer(int indice) const;
    QList<LineaCriterio> LineasVivas() const;
    bool blnLineaEliminada(int intLinea) const { return !m_lineas.contains(intLinea); }

    void CboCampos_Click(int indice);
    void cmdMas_Click(int indice);
    void cmdMenos_Click(int indice);
    void cmdLimpiar_Click();
    void CmdBuscar_Click();
    void cmdImprimir_Click();

    /// Runs the search of `criterios` into the emptied grid and locks it;
    /// the grid's search and its description become these.
    void EjecutarConsulta(const QList<CriterioConsulta>& criterios, const QString& descripcion);
    void BloquearCeldas(int lngFila, int lngCol, int lngFila2, int lngCol2, bool blnBloquear);
    /// Fits the shown columns to the result's texts: the remittance and
    /// customer columns share what room the others leave, and the grid
    /// scrolls sideways when the texts need more than its width.
    void AjustarColumnas();
    void CalcularSubtotales();
    void AbrirDocumento(int fila);
    void BorrarSeleccionados();

    QWidget* m_panel = nullptr;
    QScrollArea* Scroller1 = nullptr;
    QLabel* lblCondicion = nullptr;
    QPushButton* cmdLimpiar = nullptr;
    QPushButton* CmdBuscar = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* CmdSalir = nullptr;
    fpSpread* sprGrid = nullptr;

    QMap<int, Linea> m_lineas;
    int mintLineas = 0;
    QList<int> mintEliminadas;
    QString mstrCondicion;

    /// The search the grid shows and its description, kept together so that
    /// a refused "Buscar" never mixes one search with another's text.
    QList<CriterioConsulta> m_criterios;
    QString m_descripcion;
};
