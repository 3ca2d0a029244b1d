#pragma once

#include "Coleccion.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class Comunica;
class QAbstractButton;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TeclasTrasLectura;
class fpSpread;

/// The cheque-entry window: one document (cheque or promissory note) typed
/// by hand, or a stored one corrected. Its three panels share one place:
/// the document (`fraTalon`), the references (`fraMultiReferencia`) and the
/// customer choice (`fraListaCliente`). The document logic fills and reads
/// it through its control names (ControlesFichaTalon, ControlesDatosCliente).
///
/// The opener sets `IdRemesa` and `IdTalon` (0: a new document) and opens it
/// with Ventanas::modal; it loads when first shown.
///
/// Split by concern: FrmMantenimientoTalones.cpp (layout, load, panels,
/// closing), FrmMantenimientoTalonesCampos.cpp (the document's boxes),
/// FrmMantenimientoTalonesCliente.cpp (the drawer and the customer-choice
/// panel), FrmMantenimientoTalonesReferencias.cpp (the reference lines).
class FrmMantenimientoTalones : public QDialog {
public:
    explicit FrmMantenimientoTalones(QWidget* parent = nullptr);
    ~FrmMantenimientoTalones() override;

    // The window's interface. ----------------------------------------------------
    double IdRemesa = 0;
    double IdTalon = 0;
    QString mstrTipoRemesa;
    Coleccion colDatos;
    /// The reader; null when none could be made.
    QPointer<Comunica> objLectora;
    /// Set by a window that keeps its own reader while this one is open
    /// over it (bulk capture): this window then makes none, and the reads
    /// that reader brings wait for it, counted here beside the reader.
    QPointer<Comunica> lectoraDeDebajo;

    /// Applies the delivery in `colDatos` to the boxes, or refuses it.
    void MuestraDatos();
    /// Shows the reader's scans of the document in the boxes (-1) or the
    /// stored images of document `dblCodTalon`, front or back.
    void MostrarImagen(double dblCodTalon, bool blnANV = true, bool blnREV = false);
    /// True when the document's stored images can be shown (False) or when
    /// the scans of the last delivery are in the image folder (True).
    bool blnTalonTieneImagen(double dblIdTalon, bool blnDirectoLectora = false);

    void CargaClientes();
    void CargarSoloClientesoCuentayClientes();
    void RellenaCliente(bool blnSoloCliente = false);
    void MostrarClientesCuenta(const QString& strCuenta);

    // State of the window (read by the tests). -----------------------------------------
    bool mblnCargando = false;
    bool mblnCargado = false;
    bool mblnModificado = false;
    QDate mdtmFechaProceso;
    QString mstrTiposDoc;
    /// The reference lines' total in cents.
    qint64 mcurTotalReferencias = 0;
    QString mstrDirImg;
    bool blnExisteDirImg = false;
    QString mstrEntidadImagen, mstrOficinaImagen, mstrDCImagen, mstrCuentaImagen, mstrNumDocImagen,
        mstrTipoDocImagen, mstrImporteImagen, mstrFechaVtoImagen;
    QString mstrClaveCliInicial;
    QString mstrFechaVtoInicial;
    bool mblnCuentaTecleada = false;
    int mintIdErr = 0;
    int mintTeclaPendiente = 0;
    bool mblnClientePorCuenta = false;
    bool mblnClientePorClave = false;
    bool mblnSinEventosCliente = false;
    bool mblnReferenciasModificadas = false;
    bool mblnRellenandoFactura = false;

    // Controls. ------------------------------------------------------------------------
    QFrame* fraTalon;
    QFrame* fraMultiReferencia;
    QFrame* fraListaCliente;

    QLabel* lblCodTalon;
    QLabel* lblRemesa;
    QLabel* lblDescBanco;
    QLineEdit* txtEntidad;
    QLineEdit* txtOficina;
    QLineEdit* txtDC;
    QLineEdit* txtNumCuenta;
    QLabel* lblIBAN;
    QLabel* lblDatosIBAN[5];
    QLineEdit* txtNumImporte;
    QLabel* lblPagueseA;
    QLabel* lblLetImporte;
    QLineEdit* txtNumDoc;
    QLineEdit* txtChkDocumento;
    QComboBox* cboCodDoc;
    QLineEdit* txtChkCodDoc;
    QDateEdit* dtpFecha;
    QFrame* picTapaFecha;
    QRadioButton* optAlPortador;
    QRadioButton* optOtros;
    QFrame* picCodDocValidos;
    QLabel* lblTiposValidos;
    QToolButton* cmdMultiRefer;
    QLineEdit* txtNumFactura;
    QLineEdit* txtConceptoFactura;
    QLineEdit* txtImporteFactura;
    QToolButton* cmdSelCliente;
    QLineEdit* txtClaveCli;
    QFrame* FraCliente;
    QLineEdit* txtNombreCli;
    QLineEdit* txtReferenciaCli;
    QLineEdit* txtTelefonoCli;
    QLineEdit* txtMovilCli;
    QLineEdit* txtEmailCli;
    QLineEdit* txtNumDocBis;
    QLineEdit* txtEntidadBis;
    QLineEdit* txtOficinaBis;
    QLineEdit* txtNumCuentaBis;
    QLineEdit* txtCodDocBis;
    QLineEdit* txtImporteBis;

    QLabel* picLectorOFF;
    QLabel* picLectorON;
    QLabel* picLed;
    QLabel* lblLector;
    /// Shown while a read waits for the clerk (LecturaEnEspera).
    QPushButton* CmdIniciar;

    QPushButton* CmdVerDoc;
    QPushButton* CmdxAceptar;
    QPushButton* cmdxCancelar;
    QFrame* fraVerDoc2;
    QLabel* lblVerCCC;
    QLabel* lblVerNumDoc;
    QLabel* lblVerANVREV;
    QFrame* Picture1;
    QLabel* Painting1;
    QFrame* Picture3;
    QLabel* Image1;
    QPushButton* cmdxVerANVREV;
    QPushButton* cmdxImprimirTalon;

    fpSpread* sprMultiReferencias;
    QPushButton* cmdAltaRef;
    QPushButton* cmdBajaRef;
    QPushButton* cmdAceptarMultiRefer;
    QPushButton* cmdCancelarMultiRefer;

    fpSpread* sprClientes;
    fpSpread* sprCtasCli;
    QLabel* lblCodCli;
    QLabel* lblCtaCli;
    QLabel* Label38;
    QPushButton* cmdxAceptarCliente;
    QPushButton* cmdxCancelarCliente;

    /// The boxes a close would show now: one for each read still to be
    /// shown, and one naming together the reads taken and not stored and
    /// those its reader holds.
    int avisosAlCerrar() const;

    /// Ids of the picture cells' light (1 ready, 2 no reader, 3 error).
    int imagenLed() const { return m_led; }

public:
    void reject() override;
    void done(int r) override;
    /// Shown, the box the focus starts in is the window's choice, not the
    /// clerk's, though the dialog hands it the focus as a Tab would.
    void setVisible(bool visible) override;
    /// `caja`'s text selected, as a Tab into it leaves it: the first key
    /// replaces it (a date from its first section).
    static void SeleccionarTexto(QWidget* caja);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct CopiaReferencia {
        QString NumFact;
        QString Concepto;
        QString ImporteTexto;
        qint64 Importe = 0; // cents
    };

    // FrmMantenimientoTalones.cpp
    void construir();
    QWidget* construirDocumento();
    QWidget* construirReferencias();
    QWidget* construirClientes();
    void ordenTabulacion();
    void Form_Load();
    void CargarImagenesYLectora();
    void CargarTiposDocumento();
    void InicializarTalonNuevo();
    void CargarTalon();
    void IniciarLectora();
    void SinLectora();
    void BotonesPanel(const QString& strPanel);
    void TabStopPaneles(bool blnTabStop);
    void MostrarPanel(QFrame* panel, const QString& nombre);
    void VolverAlTalon();
    void cmdxCancelar_Click();
    void CmdxAceptar_Click();
    void BorrarEscaneosAbandonados();
    /// As the window goes: a read it took and has not stored, then (the
    /// reader gone first) every read the reader still held, go to
    /// `rechazar` in the order read, never filled into the boxes of a window
    /// that goes.
    void SoltarLecturas(const std::function<void(const Coleccion&)>& rechazar);
    /// As the window goes, however: its reads end (SoltarLecturas) and no
    /// scan it did not store stays in the image folder.
    void TerminarLecturas(const std::function<void(const Coleccion&)>& rechazar);
    /// Queues the move of a full box: once the running handler has ended,
    /// the focus moves `veces` stops on from `caja`, when it is still there
    /// and `sigue` (if given) still holds; while a key typed in it is still
    /// down, at that key's release. A box has one move queued at most,
    /// however many keys ask for it.
    void AvanzarDesde(QWidget* caja, int veces = 1, std::function<bool()> sigue = {});
    /// Moves on from `caja` now; its queued move is dropped. True when the
    /// focus has left it.
    bool AvanzarAhora(QWidget* caja, int veces = 1);
    /// A character typed into `caja` while `llena` holds moves on first and
    /// lands in the next box. `soloDigitos`: only a digit does; `marca`: the
    /// key marks a change, so it moves on before the first change too.
    void SeguirAlLlenar(QWidget* caja, std::function<bool()> llena, std::function<int()> veces, bool soloDigitos,
                        bool marca);
    /// After a delivery has filled the boxes: the moves their writes asked
    /// for are made together from where the number's write put the focus,
    /// and the box reached keeps no value of `leidas` selected.
    void AvanzarTrasLectura(const QList<QWidget*>& leidas);
    /// Where the clerk works that a delivery does not fill: a panel over the
    /// document, or a box of the document the read writes nothing into;
    /// null when he is in a box the read fills (or in none).
    QWidget* ZonaFueraDeLectura() const;
    /// True when the clerk is in `caja`, or in a list it opened.
    bool EnCaja(const QWidget* caja) const;
    /// True when the clerk is in `caja` and it is his: he went into it
    /// himself or typed in it.
    bool CajaSuya(QWidget* caja) const;
    /// Puts the clerk in `caja` with its text selected: the first key replaces it.
    void EnviarFoco(QWidget* caja);
    static void QuitarSeleccion(QWidget* caja);
    void MarcarCambio();
    void fijarTipoRemesa(const QString& tipo);
    void mostrarFallo(const std::exception& e);

    // FrmMantenimientoTalonesCampos.cpp
    void conectarCampos();
    void txtEntidad_Change();
    void ColaCuenta();
    void MostrarIBAN();
    bool blnCuentaCompleta() const;
    void LimpiarCuenta();
    void txtNumDoc_Change();
    void txtNumDoc_GotFocus();
    void txtNumDoc_LostFocus();
    void ChkDigito_Change(QLineEdit* caja);
    int vecesChkCodDoc() const;
    void cboCodDoc_Change();
    void cboCodDoc_Click();
    void ReglasCodigo(bool porClick);
    void txtNumImporte_KeyPress(int& keyAscii);
    void txtNumImporte_Change();
    QString formatoImporte(const QString& texto, const QString& patron) const;
    void CarryTecla(QLineEdit* caja, int maximo);
    /// The digit filter of a box of `enteros` digits as the key lands: a
    /// selected text is replaced by the key, so it does not count.
    static void FiltrarDigitos(QLineEdit* caja, int& key, int enteros);
    bool cuentaLlena(QLineEdit* caja) const;

    // FrmMantenimientoTalonesCliente.cpp
    void conectarCliente();
    void txtClaveCli_LostFocus();
    void BuscarClientesCuenta();
    void HabilitarDatosCliente();
    void PreguntarCuentaOtroCliente(bool& mantener);
    void ReponerCuenta();
    void cmdSelCliente_Click();
    void CargarClientesCuenta(const QString& strCuenta);
    /// While a delivery fills the boxes: true when the clerk is in one of
    /// the customer's boxes, which what the account finds then waits for.
    bool ClienteDelCajero() const;
    /// What a delivered account found and left waiting for the clerk (its
    /// one holder, or the choice among several), given once he is back on
    /// the document out of the boxes it is for, or at once with
    /// `aunEnSuZona`, while the account is still the delivered one. True
    /// when it was given.
    bool OfrecerClientePendiente(bool aunEnSuZona = false);
    /// The same once the move or the panel change now running has ended.
    void OfrecerClienteLuego();
    void AbrirPanelClientes();
    void LayoutSoloCliente(bool solo);
    bool blnLayoutSoloCliente() const;
    void sprClientes_Click(int col, int row);
    void sprCtasCli_Click(int col, int row);
    void cmdxAceptarCliente_Click();
    void cmdxCancelarCliente_Click();
    QString textoCuenta() const;

    // FrmMantenimientoTalonesGrabar.cpp
    bool blnDatosClienteVacios() const;
    bool blnDocumentoExistente(const QString& strCuenta, const QString& strNumDoc);
    void ReiniciarTrasGrabar(bool nuevo);
    QWidget* PonerFoco(int foco);

    // FrmMantenimientoTalonesLectora.cpp
    void conectarLectora();
    void CmdIniciar_Click();
    void objLectora_LectoraActiva(bool OnOff);
    void objLectora_LectoraError(qint32 Error, const QString& Descripcion);
    void objLectora_LectoraDatos(const Coleccion& Dato);
    /// True while the read `dato` would replace what the clerk typed by
    /// hand in a box it fills (it waits in the reader until he saves or
    /// abandons his document), or write into the box he went into himself
    /// (until he leaves it).
    bool LecturaEnEspera(const Coleccion& dato) const;
    /// Notes a value of `caja` the clerk typed by hand.
    void ValorTecleado(QWidget* caja);
    /// The boxes a read fills, the one list of them: the account, the
    /// amount, the number, its check digit, the code, its check digit and
    /// the due date.
    QList<QWidget*> CajasLectura() const;
    /// Whether the read `dato` brings the value of `caja`, one of
    /// CajasLectura: a read may lack the amount, the code and the due date,
    /// which are then the clerk's to type.
    bool LecturaTrae(const Coleccion& dato, const QWidget* caja) const;
    void BorrarImagenesError();
    /// A box a delivery raises: shown once the keys the clerk typed before
    /// it have reached the boxes they were typed in, or as the window closes.
    void AvisoLectura(const QString& texto, int estilo, const QString& titulo);
    /// Tells the clerk that his key `teclas`, typed as a read filled the
    /// document, was not written (TeclasTrasLectura); the keys of one
    /// moment in one box.
    void AvisoTeclasNoEscritas(const QString& teclas);
    /// Shows the boxes of deliveries that are still waiting, in order.
    void MostrarAvisosLectura();
    /// Gives the boxes waiting their turn: after the input already on its
    /// way, and once no other box, window or list is up.
    void ProgramarAvisosLectura();
    void DescartarEscaneos(const QString& entidad, const QString& numDoc);
    /// The digits of the due date's part he is typing, up to his caret.
    QString DigitosEnParte() const;
    /// Types `digitos` again into the due date's current part, which stays
    /// open for his next digit.
    void SeguirParte(const QString& digitos);
    /// Refuses the reads the window lets go together (it closes, or its
    /// reader goes): their scans go and one box that names them all is
    /// shown at once.
    void RechazarLecturas(const QList<Coleccion>& datos);
    /// Refuses a read while the window stays open (another read takes its
    /// place, or its check failed): its scans go, by the read's own key,
    /// and the box that names it takes its turn (AvisoLectura). Nothing
    /// when `dato` is empty.
    void RechazarEnCola(const Coleccion& dato);
    /// The box of a read refused for `motivo`: the reason, then which read
    /// it was with the request to pass it again.
    static QString TextoRechazo(const QString& motivo, const Coleccion& dato);
    void construirVista(QWidget* hoja);
    void CmdVerDoc_Click();
    void cmdxVerANVREV_Click();
    void cmdxImprimirTalon_Click();
    void mostrarFrente(const QImage& tif, const QImage& auxiliar);

    // FrmMantenimientoTalonesReferencias.cpp
    void conectarReferencias();
    void EspejoFactura(QLineEdit* caja);
    void cmdMultiRefer_Click();
    void cmdAltaRef_Click();
    void cmdBajaRef_Click();
    void cmdAceptarMultiRefer_Click();
    void cmdCancelarMultiRefer_Click();
    void CalcularTotalReferencias();
    void CargarReferencias();
    bool blnReferenciasConImporte();
    void GuardarCopiaReferencias();
    void RestaurarCopiaReferencias();
    void AjustarCeldaImporte(int fila);
    void EscribirLinea1(bool recortar);
    void txtImporteFactura_KeyPress(int& keyAscii);

    QSet<QWidget*> m_avancesPendientes;
    /// The boxes a read fills whose value the clerk typed by hand (or chose
    /// in the customer panel) since the last read, load or save.
    QSet<QWidget*> m_tecleadas;
    /// While a delivery fills the boxes: the moves their writes ask for.
    bool m_aplicandoLectura = false;
    /// While a delivery fills the boxes: where the clerk works that the
    /// read does not fill (ZonaFueraDeLectura); he stays there.
    QWidget* m_zonaLectura = nullptr;
    /// The delivered account whose customer waits for the clerk, its one
    /// holder (empty: the choice among several), and the box or panel he
    /// was in.
    QString m_cuentaPendiente;
    QString m_titularPendiente;
    QPointer<QWidget> m_zonaPendiente;
    QMetaObject::Connection m_cambioFoco;
    int m_movimientosLectura = 0;
    /// The box that took the carried key during the move now being made.
    QLineEdit* m_teclaLlevada = nullptr;
    bool m_cargadaVentana = false;
    int m_led = 2;
    int m_indiceCodDoc = -1;
    /// A digit has just been typed into a part of the due date: the next
    /// one goes on in it.
    bool m_fechaEnParte = false;
    QWidget* m_marcoDoc = nullptr;
    bool m_soloCliente = false;
    QList<CopiaReferencia> marrCopiaReferencias;
    struct AvisoPendiente {
        QString texto;
        int estilo = 0;
        QString titulo;
        /// The keys it names as not written; empty for a read's box.
        QString teclas;
    };
    /// The reads the window took and has not stored: the one its boxes show
    /// (a new document), and a failed read whose scans wait for a document
    /// typed by hand; empty when none. Each ends stored or refused by name.
    Coleccion m_lecturaTomada;
    Coleccion m_fallidaTomada;
    /// The read the boxes show had waited: the next one waits until he
    /// stores or leaves this document.
    bool m_tomadaTrasEspera = false;
    /// Boxes of deliveries not shown yet, in the order they were raised.
    QList<AvisoPendiente> m_avisosLectura;
    bool m_avisosProgramados = false;
    /// His keys in the moment after a read filled the document.
    TeclasTrasLectura* m_teclasTrasLectura = nullptr;
};
