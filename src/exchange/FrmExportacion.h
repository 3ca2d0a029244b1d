#pragma once

#include "Coleccion.h"
#include "ControlesExportacion.h"
#include "FiltroCaracteres.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class fpSpread;

/// The export window "Generar ficheros de envío": the company's
/// remittances never sent (or sent on a chosen day), of which the user
/// selects those to send, the company account, the process date, whether
/// the front images go into the file and optionally the file's own path.
/// "Generar" runs the checks of ComprobacionEnvio (with the balance dialog),
/// then the send-file export of CExportImport, which reports into this
/// window's controls; after a file written whole, the send dialog and the
/// bank's send page. "Imprimir" prints the list shown.
///
/// Opened from code with `FrmExportacion::abrir(padre)`: it loads itself
/// and is shown modally, or not at all when the character filter cannot be
/// loaded (the user has been told).
class FrmExportacion : public QDialog, public ControlesExportacion {
public:
    explicit FrmExportacion(QWidget* parent = nullptr);

    /// Loads the window and shows it modally over `padre`.
    static void abrir(QWidget* padre);

    /// The window's load; false (after the filter loader's message) when the
    /// window must not be shown.
    bool Form_Load();

    /// The last answers of the balance and send dialogs.
    QString strCuadreRemesa;
    QString strEleccion = QStringLiteral("0");

    QLineEdit* TxtRutaExport;
    QPushButton* CmdBuscarFichero;
    QLineEdit* TxtRutaHist;
    QRadioButton* optPendienteEnvio;
    QRadioButton* optPorFecha;
    QDateEdit* dtpFechaEnvio;
    fpSpread* SprRemesas;
    QLineEdit* TxtTalones;
    QLineEdit* TxtImporteActivos;
    QDateEdit* dtpFecha;
    QCheckBox* ChkExportarImagenes;
    QLineEdit* txtOrdenante;
    QComboBox* cmbCuentas;
    QPlainTextEdit* txtIncidencias;
    QProgressBar* ProgressBar1;
    QPushButton* cmdImprimir;
    QPushButton* CmdGenera;
    QPushButton* cmdCancelar;
    QPushButton* CmdSalir;
    QComboBox* cboCaracteres;
    QLabel* lblConversion;
    QLabel* lblInvalidos;

    void CargarSpreadRemesas();
    void optPendienteEnvio_Click();
    void optPorFecha_Click();
    void SprRemesas_Click(int col, int row);
    void CmdBuscarFichero_Click();
    void ChkExportarImagenes_Click();
    void CmdGenera_Click();
    void cmdImprimir_Click();
    void cmdCancelar_Click();
    /// Opens the bank's send page for the written file.
    void AbrirPaginaEnvio();

    // What the export engine reaches.
    void mostrarRutas(const QString& strFicheroExport, const QString& strFicheroHistorico) override;
    QDate fechaProceso() const override;
    void agregarIncidencias(const QString& texto) override;
    void fijarProgreso(int valor) override;
    void procesarEventos() override;

    /// Esc and the close box close the window, but not while a send runs.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// While the export runs: every control but Cancel off, then back.
    class Generando {
    public:
        explicit Generando(FrmExportacion& v);
        ~Generando();
        Generando(const Generando&) = delete;
        Generando& operator=(const Generando&) = delete;

    private:
        FrmExportacion& m_v;
        QList<QPointer<QWidget>> m_desactivados;
    };
    /// Fits the list's columns to their texts, never below their design.
    void ajustarColumnas();
    void generar();
    /// The send dialog and, on "send now", the send page.
    void preguntarEnvio();
    /// Reads the list again, what was selected and is still listed selected.
    void recargarSeleccion();

    bool blnCambiarNb = false;
    bool m_generando = false;
    FiltroCaracteres m_filtro;
};
