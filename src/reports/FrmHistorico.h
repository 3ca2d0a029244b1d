#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class FrmDetalleHistorico;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class fpSpread;

/// The send files that carried one remittance (all of them, or those
/// generated between two days), each of which can be opened in the preview
/// `FrmDetalleHistorico`. The preview is filled by the import's preview of
/// a send file, installed at start-up with `fijarVistaPrevia`; without it
/// no file can be opened and `cmdAceptar` stays disabled.
///
///     FrmHistorico historico(idRemesa, this);
///     Ventanas::modal(historico);
class FrmHistorico : public QDialog {
    Q_OBJECT
public:
    /// Fills `vista` from the send file `ruta` (trimmed); false when the file
    /// could not be read (the filler has said why), and nothing is shown.
    using VistaPrevia = std::function<bool(FrmDetalleHistorico& vista, const QString& ruta)>;

    /// Installs the send-file preview; an empty function removes it.
    static void fijarVistaPrevia(VistaPrevia vista);
    static bool hayVistaPrevia();
    /// The colour of the rows of sends recorded without a send file.
    static QColor colorSinEnvio();

    /// `remesa`: the remittance whose sends are listed (0 lists nothing).
    explicit FrmHistorico(double remesa = 0, QWidget* parent = nullptr);

    double dblRemesa = 0;

    fpSpread* sprHistorico;
    QGroupBox* FraParam;
    QRadioButton* OptCriterio[2];
    QDateEdit* dtpFechaIni;
    QDateEdit* dtpFechaFin;
    QLabel* LblAnd;
    QPushButton* cmdActualizar;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    /// Says what the rows in red are; shown only when there is one.
    QLabel* lblSinArchivo;
    QLabel* lblSinEnvio;

    /// The list again, by the chosen option.
    void cmdActualizar_Click();
    void OptCriterio_Click(int index);
    void sprHistorico_Click(int col, int row);
    /// Opens the send file of `row` in the preview.
    void AbrirArchivo(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CargarLista();
    /// Shows in red the sends whose file is no longer where their row says.
    void marcarSinArchivo();
    void habilitarAceptar();
};
