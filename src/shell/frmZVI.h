#pragma once

#include "Comunica.h"
#include "EstadoBusqueda.h"

class ControlInactividad;

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidgetItem;
class QWidget;
class TreeView;
class fpSpread;

/// The main window: the company's remittance tree on the left, the
/// remittance or document grid of the selected node with its totals on the
/// right, the document images under the grid, the toolbar and the menus from
/// which every other window is opened.
///
/// The window only wires its controls; the tree, the grids and the totals
/// are filled by CRemesasCtrl and CTalonesCtrl. Its code is split by concern:
/// frmZVI.cpp (composition, layout, load, activation and the close paths),
/// frmZVIArbol.cpp (the tree), frmZVIGrids.cpp (the two grids and the
/// totals) and frmZVIComandos.cpp (toolbar, menus and command state).
class frmZVI : public QMainWindow {
public:
    /// The one entry point after a logon: opens the main window for the
    /// run's company and user without waiting. `strUser` is the user's code.
    static frmZVI* Abrir(const QString& strUser);
    /// The open main window, null when none.
    static frmZVI* Instancia();
    /// The size the window opens at on a screen whose free area is `disponible`.
    static QSize tamanoInicial(const QRect& disponible);

    explicit frmZVI(QWidget* parent = nullptr);
    ~frmZVI() override;

    /// The load sequence; the window is shown by the caller afterwards.
    void Form_Load();
    /// The general refresh after a modal window closed.
    void Form_Activate();
    void Form_Deactivate();

    // What the toolbar, the menus and other windows use. ------------------------
    /// The five command sets, each a value of the 18 flags.
    enum class Conjunto { Inicio, ListaVacia, Remesa, NuevosDocumentos, Documento };
    /// The 18 flags in CargaBotones' order.
    struct Flags {
        bool blnExportar, blnImportar, blnAlta, blnBaja, blnModificacion, blnModifMasiva, blnCambiamoneda,
            blnClientes, blnordenantes, blnMarcar, blnDesmarcar, blnInformes, blnEurocalc, blnHistoricos, blnBuscar,
            blnAyuda, blnUsuario, blnSalir;
    };
    /// The flags of a command set; `enviada` judges the set of a remittance row.
    static Flags FlagsDe(Conjunto conjunto, bool enviada = false);
    void AplicarConjunto(Conjunto conjunto, bool enviada = false);
    void CargaBotones(const Flags& f);
    /// Same flags; the menus read the money-change flag from its own place.
    void CargaMenus(const Flags& f);
    void RefreshToolbar();
    /// Runs the command of a toolbar key (exact case); unknown keys and the
    /// keys without an action do nothing.
    void tbrBarra_ButtonClick(const QString& key);
    /// The action of a toolbar key or a menu item by name; null when none.
    QAction* Boton(const QString& key) const;
    QAction* Menu(const QString& name) const;
    /// What a command of a window built elsewhere runs. A key or item that
    /// has one is enabled by the command sets; one that has none stays
    /// disabled. Enabling a command later is one call.
    static void fijarComando(const QString& key, std::function<void(frmZVI&)> accion);
    /// Change of user and of company: the logon window's entry points.
    static void fijarCambioUsuario(std::function<void(frmZVI&)> accion);
    static void fijarCambioEmpresa(std::function<void(frmZVI&)> accion);
    /// What opens the help file (default: the desktop's opener); false when
    /// it could not be opened.
    static void fijarAbridorAyuda(std::function<bool(const QString& ruta)> abridor);
    /// What runs once the main window is on show after a logon or a change
    /// of company, and the window that opened it is gone (the recovery of
    /// sends cut short, which tells the clerk in a box of the main window).
    static void fijarAlAbrir(std::function<void(frmZVI&)> accion);
    /// Every command hook back to none (tests).
    static void reiniciarComandos();

    // The tree. --------------------------------------------------------------------
    void tvwDatos_NodeClick(QTreeWidgetItem* node);
    /// -1 no node, 0 a root or branch, 1 a remittance.
    int intGet_Nivel_Nodo(QTreeWidgetItem* nod) const;
    void CompExpand();
    /// Rebuilds the remittance tree from the database keeping its branches
    /// open or closed as they were.
    void RecargarArbol();
    /// Reads the tree again and the grid of the node on show, keeping that
    /// node: what a window over this one changed shows behind it at once.
    void RefrescarVista();
    void ActivarExpand();
    void tvwDatos_KeyDown(int keyCode);
    void tvwDatos_Expand(QTreeWidgetItem* node);
    void chkRemPendEnviar_Click();
    /// 1-based index of a node in the order of adding; 0 when none.
    int IndiceNodo(QTreeWidgetItem* node) const;

    // Grids and totals. --------------------------------------------------------
    void Carga_Spr_remesas(const QString& strTipo);
    void Carga_Spr_Talones(bool blnSinRemesar = false);
    void VaciaTotales();
    void RellenaTotalesRemesa();
    /// The text of the string table whose number is the language digit
    /// followed by `strAux` ("0116" → 10116).
    QString SetlblMemo(const QString& strAux) const;
    /// What the grid shows: text 10116 (remittances) or 10117 (documents).
    QString strlblMemo() const;
    void AjustarColumnas();

    // Commands on the selected rows. ---------------------------------------------
    void mnuEdicion_Alta_Click();
    void mnuEdicion_Baja_Click();
    void mnuEdicion_Modificacion_Click();
    void EliminaRemesas();
    void EliminaTalones();
    void ModificaRemesa(double codRemesa);
    void ModificaTalon(double IdTalon);
    void BuscaSeleccionadoRemesa();
    void BuscaSeleccionadoTalon();
    /// Sets the state (1 on, 2 off) of the selected documents without incidences.
    void CambiaEstado(int intEstado);
    /// The id text of the first selected remittance, "" when none.
    QString BuscaPrimerSeleccionado() const;
    void UpdateEstadoTalon(double dblCodTalon, int Estado);
    /// What the remittance window is opened with.
    struct PeticionRemesa {
        double PIdRemesa = 0;          ///< 0: a new remittance
        int opcionTipo = -1;           ///< type option chosen (0 ZVT, 1 ZVN, 2 OET, 3 OEN), -1 none
        bool primeraVezTerminada = false; ///< the user's later clicks count as changes
    };
    /// The maintenance windows of remittances and documents; new and modify
    /// are enabled while both are there.
    static void fijarVentanaRemesas(std::function<void(frmZVI&, const PeticionRemesa&)> abrir);
    static void fijarVentanaTalones(std::function<void(frmZVI&, double IdRemesa, double IdTalon)> abrir);
    static bool hayVentanasMantenimiento();
    static void reiniciarVentanasMantenimiento();

    // Editing in the grids. ---------------------------------------------------------
    /// Checks and stores a remittance's description (trimmed); false when
    /// it was refused or failed, which is shown, and the cell keeps the
    /// stored text.
    bool SaveDescRemesa(const QString& strDesc, double dblRemesa);
    /// Checks and stores a document's amount; a refused or failed one puts
    /// the stored amount back in the active row. Always true.
    bool SaveImporteTalones(double dblImporte, double dblTalon);
    /// The stored amount; empty after a failure, which is shown.
    QVariant GetImporteTalones(double dblTalon);

    // Mouse and keys of the grids (0 remittances, 1 documents). ---------------------
    void sprGrid_Click(int index, int col, int row);
    void sprGrid_DblClick(int index, int col, int row);
    void sprGrid_KeyDown(int index, int& keyCode, int shift);
    void sprGrid_KeyPress(int index, int& keyAscii);
    void sprGrid_KeyUp(int index, int keyCode, int shift);
    void sprGrid_LeaveCell(int index, int col, int row, int newCol, int newRow, bool& cancel);
    /// The end of an in-place edit (Enter, Tab, a click elsewhere, focus
    /// loss): what was typed is stored through the checks or the stored
    /// value comes back, so the grid shows only stored values.
    void sprGrid_EditEnd(int index, int col, int row, bool cambio, bool& cancel);

    // Document images (frmZVIImagenes.cpp). -------------------------------------------
    /// True when the document has a usable image row.
    bool blnTalonTieneImagen(double dblIdTalon);
    /// Shows the document's front (`blnANV`) and back (`blnREV`) from the
    /// stored images, or the auxiliary front picture of the image folder
    /// instead of the stored front. Reports nothing: a failure clears views.
    void MostrarImagen(double dblCodTalon, bool blnANV = false, bool blnREV = false);
    /// The image refresh for a row of the document grid: shows, leaves or
    /// clears the image area for the document of column 6.
    void RefrescarImagenFila(int fila);
    /// Switches the image area between front and back.
    void cmdxAnvRev_Click();

private:
    static std::function<void(frmZVI&)>& alAbrir();
    /// The last step of the image refresh; nothing is on disk to delete.
    void BorrarImagenTalonDisco(double dblIdTalon);
    /// Hides and empties the image views; the back alone when `soloReverso`.
    void VaciarVistasImagen(bool soloReverso);

public:

    // The close paths. -----------------------------------------------------------
    void mnuArchivo_Salir_Click();
    void DescargarFormularios();
    /// Unloads the window by code (change of user or company): no question,
    /// no compaction, the run goes on.
    void Descargar();
    /// The inactivity control (its timer is "TmrInactividad").
    ControlInactividad* inactividad() const { return m_inactividad; }

    fpSpread* sprGrid(int i) const { return m_sprGrid[std::size_t(i)]; }

    // Public window-level variables.
    double IdRemesa = 0;
    bool blnTrwExpand = false;
    qint32 lngNodeSeleccionado = 0;
    /// The last search over the grids, which search-next repeats.
    EstadoBusqueda busqueda;
    /// The reader object of the reader's set-up command, made when needed.
    QPointer<Comunica> objLectora;
    bool blnChangeEmpresa = false;
    QString strUser;
    bool blnExisteDirImg = false;
    bool blnOtrasEntMenorExpand = false, blnOtrasEntMayorExpand = false, blnZelvMenorExpand = false,
         blnZelvMayorExpand = false;
    qint32 lngFilaSelRem = 0, lngFilaSelOrd = 0;
    /// The document row whose image the next key-up 255 shows (0 none).
    qint32 mlngFilaPendienteOrd = 0;
    /// The reader configuration item may be used.
    bool mblnLectoraConfigurada = false;
    QString mstrDirImagenes;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cierrePorInactividad();
    ControlInactividad* m_inactividad = nullptr;
    void construir();
    void construirPanelDerecho(QWidget* panel);
    void construirTotales(QFrame* banda);
    void construirComandos();
    void construirMenus();
    QAction* item(QMenu* menu, const QString& name, const QString& caption, int helpContext = 0);
    void conectarComandos();
    void ejecutarComando(const QString& key);
    void ejecutarMenu(const QString& name);
    bool preguntarSalir();
    void cerrarBaseDatos();
    /// What is being typed in a grid's cell is committed, and so stored.
    void terminarEdiciones();
    void CargarTextosYArbol();
    void CargarNodosRemesas(const QString& strTipo);
    void RefrescarRemesasNodo();
    void RefrescarVista(const QString& claveNodo);
    /// Widens the tree's pane to its labels as they open, up to two fifths of the window.
    void AjustarPanelArbol();
    void redireccionHistorico();
    /// Highlights the node whose content is shown, and that one alone.
    void resaltarNodoMostrado();
    void InicializarAnchosColumnas();
    void LimpiarImagenes();
    void mostrarImagenes(bool si);
    void mostrarLista(int cual);
    void mnuAyuda_Ayuda_Click();
    void imgLogo_Click();
    bool esRama(const QString& texto) const;
    enum class Lista { Ninguna, Remesas, Talones };
    /// Which grid `lblMemo` says is on show.
    Lista ListaEnPantalla() const;
    void fijarlblMemo(const QString& codigo);
    /// The node `lngNodeSeleccionado` names; null when none.
    QTreeWidgetItem* NodoRecordado() const;
    QString TextoNodoRecordado() const;
    QString EtiquetaNodoRecordado() const;
    /// The id of a grid's row: IdRemesa (column 4) or IdTalon (column 6).
    double IdFila(int index, int fila) const;
    /// The ids of a grid's selected rows, top to bottom.
    QList<double> IdsSeleccionados(int index) const;
    void RestaurarImporte(double dblTalon);
    /// The search's hit becomes the selected row, as a click on it would.
    void seguirBusqueda();
    bool enEdicion(int index) const;
    void modoFilas(int index);
    void mnuIdioma_Esp_Click(bool marcado);
    void conectarGrids();
    bool enviadaFilaRemesa(int fila) const;

    QToolBar* tbrBarra = nullptr;
    QStatusBar* stbCobros = nullptr;
    QSplitter* fraResize = nullptr;
    TreeView* tvwDatos = nullptr;
    QLabel* imgLogo = nullptr;
    QWidget* picVarios = nullptr;
    QCheckBox* chkRemPendEnviar = nullptr;
    QLabel* lblRemSel = nullptr;
    QLabel* lblMoneda = nullptr;
    QLabel* lblMemo = nullptr;
    QLabel* lblPanelNodo = nullptr;
    QLabel* lblPanelImagen = nullptr;
    QWidget* fraImagenes = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QWidget* Picture3 = nullptr;
    QLabel* Painting1 = nullptr;
    QLabel* Painting2 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* cmdxAnvRev = nullptr;
    QLabel* Gif89 = nullptr;
    std::array<fpSpread*, 2> m_sprGrid{nullptr, nullptr};
    std::map<QString, QAction*> m_botones;
    std::map<QString, QAction*> m_menus;
    std::array<std::array<QString, 10>, 2> mstrAnchosColumnas;
    bool blnFlechaAbajo = false;
    bool blnFlechaArriba = false;
    bool m_saliendo = false;
    bool m_descargando = false;
    bool m_cargada = false;
    /// Totals of `m_totalesDe` written by the last remittance-grid load of
    /// the node selection under way.
    bool m_totalesRecientes = false;
    double m_totalesDe = 0;
};
