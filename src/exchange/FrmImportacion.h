#pragma once

#include "ControlesImportacion.h"
#include "FiltroCaracteres.h"

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class fpSpread;

/// The import of a send file: in Global mode (`TipoImportacion` 0) its
/// remittances, companies, customers and documents into the remittance the
/// user names, of the product type chosen here; in Clientes mode (1) its
/// customers alone. The file can be previewed first. The run reports into
/// this window's incidence box and counters (`ControlesImportacion`).
///
///     FrmImportacion ventana(0, &principal);
///     ventana.Form_Load();
///     Ventanas::modal(ventana);
class FrmImportacion : public QDialog, public ControlesImportacion {
    Q_OBJECT
public:
    explicit FrmImportacion(quint8 tipo = 0, QWidget* parent = nullptr);

    /// 0 Global, 1 Clientes; read at load.
    quint8 TipoImportacion = 0;

    QLabel* LblFichero;
    QLineEdit* TxtFichero;
    QPushButton* CmdBuscarFichero;
    QGroupBox* FraImportacion;
    QRadioButton* optImportacion[2];
    QGroupBox* FraProducto;
    QRadioButton* optOtrasEntMenor;
    QRadioButton* OptOtrasEntMayor;
    QRadioButton* optZelvMenor;
    QRadioButton* optZelvMayor;
    QFrame* FraRemesa;
    QLabel* LblRemesa;
    QLineEdit* txtNombreRemesa; // objectName "txtRemesa"
    QPushButton* cmdBuscarRemesa;
    fpSpread* SprRemesas;
    QPushButton* cmdAddRemesa;
    QPushButton* cmdCancelar;
    QPlainTextEdit* txtIncidencias;
    QGroupBox* fraInforme;
    QLabel* LblOrdenantes;
    QLabel* LblClientes;
    QLabel* LblTalones;
    QLabel* LblImportados;
    QLabel* LblRepetidos;
    QLabel* Label1;
    QLabel* LblOrdenanteImp;
    QLabel* LblOrdenanteRepetido;
    QLabel* LblOrdenanteError;
    QLabel* LblClientesImp;
    QLabel* LblClientesRepetidos;
    QLabel* LblClientesErroneos;
    QLabel* LblTalonesImp;
    QLabel* LblTalonesRepe;
    QLabel* LblTalonesErroneas;
    QPushButton* cmdAceptar;
    QPushButton* cmdPreview;
    QPushButton* CmdSalir;

    /// Option texts with the threshold, the character filter, the mode.
    void Form_Load();
    /// The remittance type of the selected product option.
    QString codigoProducto() const;

    void TxtFichero_Change();
    void txtRemesa_Change();
    void CmdBuscarFichero_Click();
    void cmdBuscarRemesa_Click();
    void SprRemesas_Click(int col, int row);
    void cmdAddRemesa_Click();
    void cmdCancelar_Click();
    void cmdAceptar_Click();
    void cmdPreview_Click();
    void CmdSalir_Click();

    // ControlesImportacion.
    void agregarIncidencias(const QString& texto) override;
    void fijarIncidencias(const QString& texto) override;
    QString incidencias() const override { return m_incidencias; }
    QString txtRemesa() const override;
    void mostrarContadores(const ContadoresImportacion& c) override;
    void mostrarContadoresClientes(qint32 imp, qint32 repetidos, qint32 erroneos) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool global() const;
    void MostrarControlesImportacion();
    void CargarSpreadRemesasImportacion();
    void habilitar(bool si);
    void reiniciarInforme();
    void mostrarLista(bool lista);
    void reconstruirArbol();

    FiltroCaracteres m_filtro;
    QString m_incidencias; // the box's text exactly, CR LF kept, for the error file
    bool m_sinReconstruir = false;
};
