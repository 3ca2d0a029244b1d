#pragma once

#include "Coleccion.h"
#include "ImagenesDocumento.h"
#include "TiposDocumento.h"

#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class fpSpread;

/// The rules of the bulk-capture grid (sprOrdenes): its layout, the load of
/// the company's bag with the re-check of every row, the rewrite of one row
/// from the database, the cell locks, the empty-row test, what happens when
/// the cursor leaves a cell or a row (normalising the cell left, preparing
/// the cells entered, re-checking failing rows, saving an edited row,
/// carrying kept values), the save of a row's data and the reader files of a
/// row. It holds the window's working state (edited flags, current rows,
/// kept values); the window shows what it decides.
class AltaMasiva {
public:
    /// The grid's columns (1-based; 13 to 19 hidden).
    enum Columna : int {
        ColEstado = 1,
        ColCuenta = 2,
        ColNumDoc = 3,
        ColDCNumDoc = 4,
        ColCodDoc = 5,
        ColDCCodDoc = 6,
        ColImporte = 7,
        ColFechaVto = 8,
        ColTipoPagare = 9,
        ColNombre = 10,
        ColCliente = 11,
        ColBoton = 12,
        ColManual = 13,
        ColModificada = 14,
        ColEstadoLinea = 15,
        ColIncidencias = 16,
        ColIdTalon = 17,
        ColImagen = 18,
        /// The failed-read number of a row that came from a failed read, so
        /// that the row's reader files are found whatever was read later.
        ColLecturaFallida = 19,
        /// The key of the read delivered for the row (none for a typed or a
        /// loaded row): its record, as the reader gave it, stays with the row.
        ColLectura = 20,
        NumColumnas = 20,
    };

    /// The window caption, title of the save's boxes.
    static QString strTitulo();

    explicit AltaMasiva(fpSpread* spr);

    /// Lays the grid out: 20 columns, headers, cell kinds, widths, columns
    /// 13 to 20 hidden, no rows.
    static void PrepararGrid(fpSpread* spr);

    // Document types. -------------------------------------------------------------

    struct TiposVisibles {
        QStringList codigos;        ///< text before the first "=", trimmed
        QStringList descripciones;  ///< text after it, trimmed
    };
    /// Every line with "=" after the first line holding "[TIPOS VISIBLES]"
    /// (any case); later section headers are not recognised.
    static TiposVisibles LeerTiposVisibles(const QStringList& lineas);
    /**
     * Reads the document-types file of `gstrFicheroTiposDoc`. False, after
     * telling the user, when it is not configured or missing: the list then
     * stays empty and every 4-character code fails the code rule.
     */
    bool CargarTiposDocumento();
    /// The visible codes joined by TAB.
    QString mstrTiposDoc() const { return m_tipos.codigos.join(QLatin1Char('\t')); }
    /// The panel's lines: one description and CR LF per code.
    QString strLineasTipos() const;
    /// The families (first two digits) of the visible codes, compared whole.
    const TiposDocumento& familias() const { return m_familias; }

    // The bag in the grid. ----------------------------------------------------------

    /**
     * Appends one row per document of the company's bag with its state
     * picture and letter, image mark and locks, then checks each row; a row
     * marked "E" that now passes becomes "B" and its document state 1.
     */
    void CargarTalonesSR();
    /**
     * The image mark of a stored row the clerk is on, set by the load from
     * the image row's header, made to agree with the document's images test
     * (ImagenesDocumento::blnTieneImagen), with the load's locks for it.
     */
    void ConfirmarImagenes(int fila);
    /// Rewrites row `fila` from stored document `id` (nothing when there is
    /// no such document): state, account, amount, number and code with their
    /// check digits, due date, bearer type, customer code; empties column 14.
    void RecargarTalonSR(double id, int fila);
    /// True when the row holds nothing yet: columns 0 to 11 except the due
    /// date are blank, and the amount is no amount above 0 ("0,50" is one;
    /// an amount that cannot be read counts as content).
    bool blnLineaVacia(int fila) const;
    /// Checks row `fila` by the document rules with the visible families,
    /// writing its incidences; with `selColumn` the first failing cell
    /// becomes active. True when it passes.
    bool ValidarFila(int fila, bool selColumn, bool validarCtanCltes);
    /// Locks or unlocks the block of cells; the grid's replace-on-edit mode
    /// follows the lock flag.
    void BloquearCeldas(int fila, int col, int fila2, int col2, bool bloquear);

    // Leaving a cell. -------------------------------------------------------------------

    /// What the window does after a move.
    struct Pasos {
        enum class Panel { SinCambio, Mostrar, Ocultar };
        /// The valid-codes panel, shown below `filaPanel`.
        Panel panel = Panel::SinCambio;
        int filaPanel = 0;
        /// Empties the incidence box (the header row was left).
        bool vaciarIncidencias = false;
        /// Shows the current row (incidences, images): ActualizarFila(255).
        bool actualizarFila = false;
        /// A cell the cursor must land on once the move is done (the first
        /// failing cell of a row entered); 0 when none.
        int activarCol = 0;
        int activarFila = 0;
        /// Rows whose documents another workstation took wait to be
        /// dropped once the move is done: QuitarFilasFueraDeBolsa().
        bool quitarFilas = false;
    };
    /**
     * Everything the cursor's move from (col, row) to (newCol, newRow)
     * implies, in order: normalising the cell left, preparing the cells
     * entered, re-checking rows marked "E", saving the row left when it was
     * edited (an empty row is never saved), carrying kept values into the
     * cell entered (only a cell the clerk enters: `mantenidos` false for a
     * move made by a delivery). The valid-codes panel stands under the cell
     * the move ends in when that is a code cell, and is hidden otherwise.
     */
    Pasos ProcesarCambioCelda(int col, int row, int newCol, int newRow, bool mantenidos = true);

    /// A user's change of a cell: the kept values follow columns 2, 7 and 8
    /// while their option is on; every change marks the row changed.
    void CeldaCambiada(int col, int row);
    /// Commits the text of an open editor as a change of its cell, so that
    /// a move made by code (a delivery, a close) finds it in the grid.
    void TerminarEdicion();
    /**
     * A window (a box, the closing countdown) came over a cell being typed
     * in: the edit stays open with its text, and its row is checked and
     * stored as soon as the edit ends, however it ends.
     */
    void InterrumpirEdicion();
    /// The editor of (col, row) is gone: the row of an interrupted edit is
    /// stored now (a move out of the cell has stored it already).
    Pasos EdicionTerminada(int col, int row);

    /**
     * Before the window closes, whatever closes it: the active row's pending
     * changes are saved as leaving the row would save them, and a last row
     * never stored is stored, unless empty; no kept value goes into a row
     * the clerk did not enter. `col` is the active column.
     */
    Pasos GuardarPendiente();

    // Saving a row. ------------------------------------------------------------------------

    struct Grabacion {
        bool hecha = false;   ///< the document is stored
        double id = 0;        ///< its id
        int estado = 0;       ///< 1, 3 or 4
        /// The document is no longer in the bag (another workstation
        /// distributed or deleted it): nothing was written, the clerk was
        /// told, and the row waits to be dropped.
        bool fueraDeBolsa = false;
    };
    /**
     * Stores the data of row `fila` as a document of the bag: account
     * checks (a bad account is stored without one, with a warning), the
     * customer choice, the bearer indicator, the check and state, the save
     * through CTalonesCtrl::GrabarTalonAUTO, the id into column 17. A failure
     * is shown ("GrabarTalonSR() Error …") and leaves column 17 as it was,
     * the row pending and shown with incidences (what it shows was not
     * stored); a failure of the image step only leaves column 18 empty and
     * the row pending. A stored document is written only while it is still
     * in the bag.
     */
    Grabacion GrabarTalonSR(int fila, int filaDestino, bool validarCtanCltes, bool sinDatos = false);
    /**
     * Stores the scans of row `fila` as the image row of document `id`
     * (inside the caller's transaction): the row's own failed read (or
     * `sinDatos` with `mintIdErr`) under the name id & ".TIF", else the
     * scans of the row's read, named by its own entity and number. Raises when they are missing or
     * cannot be stored. The scans used, for the upkeep after the commit.
     */
    ImagenesDocumento::Escaneos GrabarImagen(int fila, double id, bool sinDatos);

    // Reader deliveries. -------------------------------------------------------------------

    /**
     * One reader delivery (a failed read when the record has exactly two
     * items, one "IDERR"): appends its row, locks the read cells, stores it
     * with its scans, writes the stored customer and checks the row as the
     * cursor entering it would, whatever the clerk is doing. While he follows
     * the reader (blnSiguiendoLectora) it then runs the leave-cell pass from
     * the active cell to the new row's account, without kept values, and
     * ends there; otherwise the cursor, the rows shown, an open editor and
     * the row he is typing stay as they are: nothing of his row is checked
     * or stored. The record is the delivery's own, so one delivery never
     * sees another's data.
     */
    Pasos MuestraDatos(const Coleccion& datos);
    /**
     * The reads whose rows no save could store (a delivered row never
     * stored), in row order, each as the record that names it and finds its
     * scans: the window refuses them as it closes.
     */
    QList<Coleccion> LecturasSinGuardar() const;

    // Who leads the cursor. ----------------------------------------------------------------------

    /// What the clerk sees of the grid: the active cell, the rows and
    /// columns shown to the pixel, an open editor and the active row's
    /// content. Read as it stands; nothing is laid out or drawn for it.
    struct Vista {
        int col = 0;
        int fila = 0;
        int x = 0;
        int y = 0;
        int filas = 0;
        bool editando = false;
        QStringList contenido;
        bool operator==(const Vista&) const = default;
    };
    Vista vistaActual() const;
    /// The window or a delivery put the cursor where it is: while the clerk
    /// sees just this, has done nothing since and the pointer is off the
    /// cells, each delivery takes it to the delivered row.
    void CursorColocado();
    /**
     * The clerk worked on row `fila`: typed a character there, or a window
     * opens over it. Deliveries then leave him where he is, also when he
     * comes back to the account of that row or of any other he worked on.
     */
    void TrabajoEnFila(int fila);
    /**
     * Whether a delivery takes the cursor to its row now. Never while a
     * cell is being typed in or a mouse button is held down. Otherwise when
     * the clerk sees the grid as the window or the last delivery left it,
     * has worked nowhere since, and the pointer is not aiming at the cells
     * (off them, or resting on them for a moment); or when he has put the
     * cursor back on the account of the last row, shown, a delivered row he
     * has not worked on, with the pointer not aiming or on that account.
     */
    bool blnSiguiendoLectora() const;
    /// Whether the clerk sees the grid as the window or the last delivery
    /// left it and has worked nowhere since, wherever the pointer is.
    bool blnComoLaDejaron() const;

    // Grid editing. ------------------------------------------------------------------------------

    /// Insert: a manual row at the end, entered from (col, row) at its account.
    Pasos NuevaFilaManual();
    /// What the Delete key must do with the active row.
    enum class Borrado { Nada, SinPregunta, ConPregunta };
    Borrado QueBorrar() const;
    /**
     * Deletes the active row: its stored document (with every auxiliary
     * picture under either of its names) and then the grid row; a row now
     * active that is marked "E" is checked again. Raises when the document
     * cannot be deleted (the row then stays). A document no longer in the
     * bag is not deleted: the clerk is told and only the row goes. A read
     * whose row was never stored goes with its scans.
     */
    void BorrarFila();
    /// Drops the rows whose documents another workstation took; true when
    /// a row went.
    bool QuitarFilasFueraDeBolsa();
    /**
     * Before a window opens over the grid (the document window, the
     * enlargement, the customer picker): an open edit is committed and the
     * active row's pending change is checked and stored as leaving the row
     * would store it. False when the row could not be stored (the save has
     * said why): the window must not open.
     */
    bool GuardarAntesDeVentana(Pasos& p);
    /// Edit mode entered or left in (col, row): the kept values fill an
    /// empty account, a zero amount or an empty due date.
    void ModoEdicion(int col, int row);
    /// Before a row header's double click is handled: the code or bearer
    /// cell under the cursor turns back into plain text, keeping its text.
    void FijarCeldaActiva();
    /// The key filter of the grid: false when the key is dropped.
    bool TeclaAdmitida(int col, int row, QChar tecla);

    /// The image folder of the reader model, where its scans are.
    QString mstrDirImg;

    // Reader files. -----------------------------------------------------------------------------

    /// Remembers that row `fila` came from failed read `n`.
    void fijarLecturaFallida(int fila, int n);
    /// The read delivered for row `fila`, as the reader gave it; an empty
    /// record for a typed or a loaded row.
    Coleccion lectura(int fila) const;
    /// The failed read of the row; 0 for a normal read or a typed row.
    int lecturaFallida(int fila) const;
    /**
     * Deletes the reader's files of the stored document of row `fila` in
     * `carpeta`: the row's own failed-read files when it came from a failed
     * read (or `sinDatos` with the last failed read `mintIdErr`), else the
     * front and back named after the stored image name. Only exact names
     * (letter case aside) of plain stored names; a missing file is skipped.
     * Display copies are never written, so there are none to delete.
     * Returns the names deleted.
     */
    QStringList BorrarImagenTalonDisco(double id, int fila, const QString& carpeta, bool blnLectora,
                                       bool sinDatos) const;

    // Working state of the window. ------------------------------------------------------

    bool mblnFilaModificada = false;
    bool mblnClienteModificado = false;
    double mdblIdTalonEdicion = 0;
    int mlngFilaEdicion = 0;
    int mlngFilaActual = 0;
    int mlngFilaDestino = 0;
    int mintIdErr = 0;
    QString mstrFechaVtoMantenida;
    QString mstrNumCuentaMantenida;
    double mdblImporteMantenido = 0;
    /// The three "Mantener" options, as the window's boxes are ticked.
    bool blnMantenerFVto = true;
    bool blnMantenerNumCuenta = false;
    bool blnMantenerImporte = false;

    /// The document id of a row (0 when never stored).
    double IdFila(int fila) const;
    fpSpread* grid() const { return m_spr; }

private:
    /// The entity and number that name a row's scans and stored picture:
    /// the read's own when the row came from a good read, whatever its
    /// cells show now; the cells' for any other row.
    struct NombreEscaneos {
        QString entidad;
        QString numero;
    };
    NombreEscaneos nombreEscaneos(int fila) const;
    void fijarLectura(int fila, const Coleccion& datos);
    void AvisarFueraDeBolsa(int fila, bool borrado);
    /// The read a delivered row never stored came from, as its record; an
    /// empty record for any other row.
    Coleccion LecturaSinGuardar(int fila) const;
    /// The row the cursor left is stored when it holds something: a row
    /// never stored always, a stored one when it is marked changed.
    void GuardarFilaDejada(int fila, int filaDestino);
    void MarcarConImagenes(int fila);
    void MarcarSinImagenes(int fila);
    /// Checks a row marked "E" again; one that now passes becomes "B" with
    /// state 1, unless it holds changes still to be stored. With
    /// `selColumn` the check moves the cursor to the first failing cell,
    /// which `p` then carries.
    bool ComprobarMarca(int fila, bool selColumn, bool validarCtanCltes, Pasos& p);
    /// Checks row `fila` again for what it shows, its changes not stored
    /// yet: its incidences follow, and a row shown good is shown failing
    /// when it fails; nothing is stored.
    void RevisarIncidencias(int fila);
    /// The kept value of column `col` into an empty cell of row `fila`
    /// the cursor enters.
    void LlevarMantenidos(int col, int fila);
    /// Rows worked on follow their rows when row `fila` goes.
    void FilaQuitada(int fila);
    void BuscarClienteCuenta(int fila);
    void SalirCeldaCodigo(int fila);
    void PrepararTipoPagare(int fila);
    void CeldaEdicionCentrada(int fila);
    void CeldaTextoFijo(int fila, int col);
    void FormatoFecha(int fila);
    void PonerEstado(int fila, int estado);
    void EscribirCuenta(int fila, const QVariant& cuenta);
    void EscribirImporte(int fila, const QVariant& importe);
    void EscribirFecha(int fila, const QVariant& fecha);
    void EscribirTipoPagare(int fila, const QVariant& indicador);
    QString texto(int col, int fila) const;
    void poner(int col, int fila, const QString& t);

    fpSpread* m_spr;
    TiposVisibles m_tipos;
    TiposDocumento m_familias;
    QList<double> m_fueraDeBolsa;
    /// The cell of an interrupted edit; row 0 when none.
    int m_colInterrumpida = 0;
    int m_filaInterrumpida = 0;
    /// What the window or the last delivery left shown, with the count of
    /// the clerk's work and the pointer's place then; none once a window
    /// opened over a row.
    std::optional<Vista> m_dejada;
    quint64 m_trabajoDejado = 0;
    /// Characters typed and windows opened over rows, and the rows.
    quint64 m_trabajo = 0;
    QSet<int> m_filasTrabajadas;
    /// The reads delivered, by the key their rows keep.
    QHash<int, Coleccion> m_lecturas;
    int m_ultimaLectura = 0;
};
