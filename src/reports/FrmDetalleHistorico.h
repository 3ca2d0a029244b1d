#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TreeView;
class fpSpread;

/// The preview of a send file: one tree node per remittance block of the
/// file and one grid row per document. Whoever reads the file fills it
/// (the send-file preview of the import, through the history window's hook
/// or the import window): nodes with `agregarRemesa`, rows with
/// `agregarTalon`, then `trwRemesas_NodeClick` on the first node. A node
/// click shows that block's company data and only the rows whose column 5
/// holds the node's text.
///
///     FrmDetalleHistorico v(this);
///     v.txtArchivo->setText(ruta);
///     const QString nodo = v.agregarRemesa("R1|B01|0049.0001.23.1234567890|01/12/2026", "RZVT1");
///     v.agregarTalon("1234567", "CLIENTE", "0049.0001.23.1234567890", 100.5, nodo);
///     v.trwRemesas_NodeClick(v.trwRemesas->NodeAt(1));
///     Ventanas::modal(v);
class FrmDetalleHistorico : public QDialog {
    Q_OBJECT
public:
    explicit FrmDetalleHistorico(QWidget* parent = nullptr);

    QLabel* LblExtracto;
    QLineEdit* txtArchivo;
    TreeView* trwRemesas;
    QGroupBox* FraOrdeante;
    QLabel* lblIdOrdenante;
    QLabel* LblOrdenante;
    QLabel* LblcccO;
    QLabel* LblcccOrdenante;
    QLabel* LblCFGeneracion;
    QLabel* LblFechaGeneracion;
    fpSpread* sprTalones;
    QPushButton* CmdAceptar;

    /// Adds a top-level node (picture 1) with the key "Rn|company|account|date"
    /// and returns its text.
    QString agregarRemesa(const QString& clave, const QString& texto);
    /// Appends a document row: number, customer name, account, amount in
    /// euros, the text of its remittance node (column 5, hidden).
    void agregarTalon(const QString& numDoc, const QString& nombre, const QString& cuenta, double importe,
                      const QString& remesa);

    /// Selects `node`, shows the three fields of its key and only the rows
    /// of its remittance.
    void trwRemesas_NodeClick(QTreeWidgetItem* node);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LimpiarDatosOrdenante();
    void MostrarDatosOrdenante(const QString& clave);
};
