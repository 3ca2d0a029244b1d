#pragma once

#include "RemesadoAutomatico.h"

#include <QDialog>

#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class fpSpread;

/// "Proceso de remesación automático": the company's bag split into new
/// remittances by type and due date. The documents with incidences are
/// listed first and must be corrected (double click or Enter opens the
/// document) or deleted (Delete) before "Remesar" is allowed.
///
/// The grouping and the distribution live in RemesadoAutomatico; the window
/// shows the bag and hands the work over.
class frmAutoRemesar : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoRemesar(QWidget* parent = nullptr);
    ~frmAutoRemesar() override;

    /// What follows a distribution that worked (the export window); by
    /// default nothing, and the window closes.
    static void fijarAbrirExportacion(std::function<void(QWidget*)> abrir);

    /// Columns of sprErroneos (the capture grid's validation layout).
    enum ColErroneos {
        ColCuenta = 2, ColDocumento = 3, ColChkDoc = 4, ColCodDoc = 5, ColCCDoc = 6, ColImporte = 7, ColFecVto = 8,
        ColCobroTimbre = 9, ColCliente = 10, ColIdCliente = 11, ColIdRemesa = 13, ColIncidencias = 16,
        ColIdTalon = 17, NumColErroneos = 17
    };

    QProgressBar* prbRemesaA;
    QGroupBox* fraDocumentos;
    QLabel* lblTotalDoc;
    QLabel* lblTDocumentos;
    QLabel* lblImporteTotal;
    QLabel* lblImpTotal;
    QLabel* lblTotalDocErr;
    QLabel* lblTDocErroneos;
    fpSpread* sprErroneos;
    fpSpread* sprTalones;
    QLabel* lblIncidencia;
    QLabel* lblDoc;
    QPlainTextEdit* txtIncidencias;
    QPushButton* cmdRemesar;
    QPushButton* cmdCerrar;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void construir();
    void Form_Load();
    void CargarPendientesRemesar();
    void LlenarErroneo(int fila, const RemesadoAutomatico::Documento& d);
    bool blnRemesarTalones();
    void cmdRemesar_Click();
    void MostrarIncidencias(int fila);
    void sprErroneos_Click(int col, int fila);
    void sprErroneos_DblClick(int fila);
    void sprErroneos_KeyDown(int& keyCode);
    void BorrarErroneo();

    /// The work list in its distribution order (what sprTalones shows).
    std::vector<RemesadoAutomatico::Documento> m_trabajo;
};
