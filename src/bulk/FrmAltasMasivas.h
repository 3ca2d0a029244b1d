#pragma once

#include "AltaMasiva.h"
#include "Comunica.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class fpSpread;

/// "Alta Masiva de Documentos": the company's bag of documents not yet
/// remitted, one grid row each, checked as the cursor moves, with the
/// incidences and the images of the row under the cursor. Rows are stored
/// as they are left; every way of closing the window first stores the
/// active row's pending changes.
///
/// The rules live in AltaMasiva; the window builds the controls, wires the
/// grid's events to it and shows what it decides.
class FrmAltasMasivas : public QDialog {
    Q_OBJECT
public:
    explicit FrmAltasMasivas(QWidget* parent = nullptr);
    ~FrmAltasMasivas() override;

    /// What the enlarge button opens (the enlarged view): none by default.
    using Ampliacion = std::function<void(FrmAltasMasivas&, double idTalon, const QString& cuenta,
                                          const QString& numero)>;
    static void fijarVentanaAmpliacion(Ampliacion abrir);

    fpSpread* sprOrdenes;
    QWidget* picIncidencias;
    QLabel* lblTituloIncidencias;
    QLabel* lblNumTalonInc;
    QPlainTextEdit* txtIncidencias;
    QFrame* picCodDocValidos;
    QLabel* Label33;
    QLabel* lblTiposValidos;
    QWidget* Picture1;
    QLabel* Painting1;
    QWidget* Picture2;
    QLabel* Painting2;
    QWidget* Picture3;
    QLabel* Image1;
    QGroupBox* Frame1;
    QCheckBox* ChkMantenerFVto;
    QCheckBox* ChkNumCuenta;
    QCheckBox* ChkImporte;
    QPushButton* cmdVerTalon;
    QPushButton* cmdAmpliarTalon;
    QPushButton* cmdImprimirTalon;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QGroupBox* Frame7;
    QLabel* picLectorON;
    QLabel* picLectorOFF;
    QLabel* picLed;
    QLabel* lblLector;
    QPushButton* CmdIniciar;
    QPushButton* CmdxSalir;
    QPushButton* cmdxAceptar;
    QPushButton* cmdxCancelar;

    /// The reader model's image folder, and whether it exists.
    QString mstrDirImg;
    bool blnExisteDirImg = true;
    QPointer<Comunica> objLectora;

    AltaMasiva& logica() { return *m_logica; }

    /// Shows the stored front (or the auxiliary picture in its place) and
    /// back of the document, from memory.
    void MostrarImagen(double dblCodTalon, bool blnANV = false, bool blnREV = false);
    bool blnTalonTieneImagen(double dblIdTalon);
    /// Shows the current row: incidences, label, images and image buttons;
    /// 255 asks for a refresh without a key.
    void ActualizarFila(int keyCode);
    /// Stores the scans of row `lngNumLin` as the image row of the document
    /// (the save calls it inside its transaction).
    void GrabarImagen(int lngNumLin, double dblCodTalon, bool blnsindatos = false);

public slots:
    void CmdxSalir_Click();
    void CmdIniciar_Click();
    void cmdVerTalon_Click();
    void cmdAmpliarTalon_Click();
    void cmdImprimirTalon_Click();

protected:
    /// Every close (Salir, Esc, the close box, a close by code) stores the
    /// pending row first.
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void objLectora_LectoraDatos(const Coleccion& Dato);
    void objLectora_LectoraError(qint32 Error, const QString& Descripcion);
    void objLectora_LectoraActiva(bool OnOff);
    void MostrarLector(bool activa);
    void sprOrdenes_ButtonClicked(int col, int row);
    void sprOrdenes_DblClick(int col, int row);
    void sprOrdenes_KeyDown(int& keyCode, int shift);
    void sprOrdenes_KeyPress(int& keyAscii);
    void sprOrdenes_EditMode(int col, int row);
    void BorrarFilaActiva();
    void construir();
    void Form_Load();
    void CargarLectora();
    bool CrearLectora();
    /// Lets the reader go as the window closes: the component reads nothing
    /// more; what waited in it becomes rows when the window may take them
    /// now, and is added to `rechazadas` otherwise.
    void SoltarLectora(QList<Coleccion>& rechazadas);
    /// As the window closes, as the document window does: the reader goes
    /// as SoltarLectora lets it go, and what it refused and every read the
    /// window took and no save could store are refused together.
    void SoltarLecturas();
    /// Refuses a read the window does not take: its scans go and the clerk
    /// is told which read to pass again.
    void RechazarLectura(const Coleccion& dato);
    /// The same for reads refused together: one box names them all.
    void RechazarLecturas(const QList<Coleccion>& datos);
    void CarpetaImagenes();
    void aplicar(const AltaMasiva::Pasos& p);
    /// Shows the valid-codes panel just below row `fila`.
    void colocarPanel(int fila);
    /// Commits an open editor before a move made by code.
    void terminarEdicion();
    /// The active row's pending change stored before a window opens over
    /// the grid; false when it could not be (the window must not open).
    bool guardarAntesDeVentana();
    void VaciarVistas(bool soloReverso);
    void sprOrdenes_LeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void sprOrdenes_KeyUp(int& keyCode, int shift);
    void sprOrdenes_Change(int col, int row);
    void sprOrdenes_LostFocus();
    void sprOrdenes_TopLeftChange(int oldLeft, int oldTop, int newLeft, int newTop);
    void CargarComboClientes(int col, int fila);
    /// A key of his on the grid that went down sooner after the last read
    /// took him along than he can have seen it was typed on the cell he saw:
    /// he goes back there for it to act. After that moment the read is his.
    void teclaTrasLectura(const QKeyEvent* tecla);

    std::unique_ptr<AltaMasiva> m_logica;
    /// Where the last read he followed took him from, and when (Reloj), and
    /// where it left him; while the moment after it may still matter.
    struct Seguida {
        int col = 0;
        int fila = 0;
        int vertical = 0;
        int horizontal = 0;
        qint64 en = 0;
        int colTras = 0;
        int filaTras = 0;
    };
    std::optional<Seguida> m_seguida;
    /// The window has closed (or is going): its pending row was stored and
    /// its reads ended; nothing more opens over it or reads into it.
    bool m_cerrada = false;
};
