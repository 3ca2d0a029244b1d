#pragma once

#include "FormatoCelda.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTableView>

#include <optional>

#include <vector>

class ImageList;
class fpSpreadDelegado;
class fpSpreadModelo;

/// The program's grid control: one sheet of cells addressed as the windows
/// address it, over a QTableView with its own model (cheap to fill with
/// thousands of rows).
///
/// Addressing. Columns 1..MaxCols and rows 1..MaxRows hold data; row 0 is the
/// header row and column 0 the row headers. Properties of cells (text, kind,
/// settings, Lock, colours) act on the cell (Col, Row); -1 in Col or Row means
/// every column or every row; with BlockMode on they act on the block Col..Col2
/// x Row..Row2. Row/Col only address: the active cell (ActiveCol, ActiveRow) is
/// where the user is, and in the row modes the selected rows (SelModeSelected)
/// are apart from it; in the cell modes the one selected cell is the active
/// cell.
///
/// Modes. OperationMode ExtendedSelect (and the other row modes) select whole
/// rows with click, arrows, Ctrl and Shift; no cell is typed into. Normal
/// allows cell editing where the cell is not locked: by double click, typing,
/// F2 or setEditMode(true). Every way out of an edit (Enter, Esc, a click on
/// another cell, focus loss, setEditMode(false), clearing) fires EditEnd once.
///
/// Events, in the order the windows rely on: a user move to another cell fires
/// LeaveCell (the move is refused when the handler sets cancel), then Click;
/// a second click fires DblClick. Keys fire KeyDown (code 0 swallows the key),
/// KeyPress for characters (0 swallows, another code replaces), then the move
/// with its LeaveCell, then KeyUp. Writes made by code (texts, settings,
/// SetActiveCell, sorting, clearing) never fire Change nor LeaveCell; an edit
/// opened or closed by code fires EditStart and EditEnd as a user's does.
///
/// Usage:
/// \code
///   spr->setMaxCols(4);
///   spr->SetText(2, 0, "0590");                 // header, translated later
///   spr->setCol(4); spr->setRow(-1);
///   spr->setCellType(CellType::Float);          // the whole column
///   spr->setTypeFloatDecimalPlaces(2);
///   spr->setReDraw(false);
///   spr->setMaxRows(n);
///   for (int r = 1; r <= n; ++r) {
///       spr->SetText(2, r, nombre);
///       spr->SetText(4, r, FormatoPantalla::importe(importe));
///       spr->setRow(r); spr->setCol(1); spr->setTypePictPicture(7);
///   }
///   spr->setRow(1); spr->setSelModeSelected(true);
///   spr->setReDraw(true);
///   connect(spr, &fpSpread::DblClick, this, &frmZVI::sprGrid_DblClick);
/// \endcode
class fpSpread : public QTableView {
    Q_OBJECT
public:
    enum class OperationMode : int {
        Normal = 0, ///< cells are edited
        ReadOnly = 1,
        RowMode = 2,
        SingleSelect = 3,
        MultiSelect = 4,
        ExtendedSelect = 5,
    };
    enum class SortKeyOrder : int { None = 0, Ascending = 1, Descending = 2 };

    explicit fpSpread(QWidget* parent = nullptr);
    ~fpSpread() override;

    // Size of the sheet. MaxRows = 0 clears it.
    int MaxRows() const;
    void setMaxRows(int rows);
    int MaxCols() const;
    void setMaxCols(int cols);
    /// Inserts or deletes rows at `row`; later rows move with their data.
    void InsertRows(int row, int count);
    void DeleteRows(int row, int count);

    // Addressing.
    int Row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    int Col() const { return m_col; }
    void setCol(int col) { m_col = col; }
    int Row2() const { return m_row2; }
    void setRow2(int row) { m_row2 = row; }
    int Col2() const { return m_col2; }
    void setCol2(int col) { m_col2 = col; }
    bool BlockMode() const { return m_blockMode; }
    void setBlockMode(bool on) { m_blockMode = on; }

    // The active cell (0 when there is none).
    int ActiveRow() const;
    int ActiveCol() const;
    /// Moves the active cell without events. In the row modes the selected
    /// rows stay; in the cell modes the selected cell is the active cell.
    void SetActiveCell(int col, int row);

    // Cell text. Text is the cell (Col, Row).
    QString Text() const;
    void setText(const QString& text);
    QString GetText(int col, int row) const;
    void SetText(int col, int row, const QString& text);

    // Kind and settings of the addressed cells.
    CellType cellType() const;
    void setCellType(CellType type);
    void setTypeHAlign(HAlign align);
    HAlign TypeHAlign() const;
    void setTypeMaxEditLen(int length);
    int TypeMaxEditLen() const;
    void setTypeFloatDecimalPlaces(int places);
    int TypeFloatDecimalPlaces() const;
    void setTypeFloatDecimalChar(QChar c);
    QChar TypeFloatDecimalChar() const;
    void setTypeFloatSepChar(QChar c);
    QChar TypeFloatSepChar() const;
    void setTypeFloatMin(double min);
    void setTypeFloatMax(double max);
    void setTypeDateFormat(DateFormat format);
    DateFormat TypeDateFormat() const;
    void setTypeDateSeparator(QChar c);
    QChar TypeDateSeparator() const;
    void setTypeDateMin(const QDate& date);
    void setTypeDateMax(const QDate& date);
    void setTypePicMask(const QString& mask);
    /// Picture of a picture cell, as an index of the grid's image list.
    void setTypePictPicture(int index);
    int TypePictPicture() const;
    /// Combo cells: the list as one TAB-separated text (setting the cell kind
    /// to ComboBox empties it); the chosen index (-1 none); the text at the
    /// index, or with index -1 a text appended to the list.
    void setTypeComboBoxList(const QString& tabSeparated);
    QString TypeComboBoxList() const;
    void setTypeComboBoxIndex(int index);
    int TypeComboBoxIndex() const;
    void setTypeComboBoxString(const QString& text);
    QString TypeComboBoxString() const;
    int TypeComboBoxCount() const;
    void setTypeComboBoxEditable(bool on);

    // Lock and looks of the addressed cells.
    bool Lock() const;
    void setLock(bool on);
    void setBackColor(const QColor& color);
    QColor BackColor() const;
    void setForeColor(const QColor& color);
    QColor ForeColor() const;
    void setFontBold(bool on);
    bool FontBold() const;
    /// Colours of selected rows.
    void setSelBackColor(const QColor& color);
    void setSelForeColor(const QColor& color);
    /// Colours of the whole sheet's cells that have none of their own.
    void setGridBackColor(const QColor& color);
    void setGridForeColor(const QColor& color);

    // Columns and rows. Widths in the grid's character units or in twips.
    void setColWidth(int col, double characters);
    double ColWidth(int col) const;
    void setColWidthTwips(int col, int twips);
    int ColWidthTwips(int col) const;
    /// Widens column `col` so that its header's text shows whole and, with
    /// `contenido`, its widest cell's text too, up to `maximo` pixels (0: no
    /// limit); it never narrows the column.
    void AjustarAncho(int col, bool contenido, int maximo = 0);
    /// A hidden column keeps its width for when it is shown again.
    void setColHidden(int col, bool hidden);
    bool ColHidden(int col) const;
    /// Row height in twips; row 0 is the header row, -1 every data row.
    void setRowHeightTwips(int row, int twips);
    int RowHeightTwips(int row) const;

    // Scrolling.
    /// First data row shown at the top (1 when the sheet is empty).
    int TopRow() const;
    void setTopRow(int row);
    /// Scrolls so that cell (col, row) is shown.
    void ShowCell(int col, int row);
    /// Whether cell (col, row) is shown whole (a partly shown cell is not).
    bool IsCellVisible(int col, int row) const;
    /// Whether the pointer is over the cells (not the headers or the scroll
    /// bars), where a click chooses one.
    bool PunteroEnCeldas() const;
    /// Whether the pointer is over cell (col, row).
    bool PunteroSobreCelda(int col, int row) const;
    /// Whether the pointer over the cells, the row headers or the rows'
    /// scroll bar is aiming: it moved there, or a button went down or up
    /// there, less than `quieto` ms ago (by Reloj's steady clock); a pointer
    /// still for longer is resting. Where it came to rest over another
    /// window of the program, it moved then.
    bool PunteroApuntando(int quieto) const;
    /// Forgets where the pointer came to rest over the program's windows,
    /// as a fresh process has it (tests).
    static void olvidarPunteroDelPrograma();
    /// The program is about to move the rows shown (a read it follows): a
    /// press on the cells, the row headers or the rows' scroll bar sooner
    /// than `momento` ms after (by Reloj's steady clock), the pointer at
    /// rest there since before, was aimed at the rows as they are now, and
    /// finds them so again.
    void RecordarFilasVistas(qint64 momento);

    // Selection of rows.
    /// Whether row Row is selected; setting it selects or deselects that row
    /// alone, adding to the other selected rows, without moving the active cell.
    bool SelModeSelected() const;
    void setSelModeSelected(bool selected);
    int SelModeSelCount() const;
    /// Selected rows, ascending.
    QList<int> SelectedRows() const;
    void ClearSelection();

    // Modes.
    OperationMode operationMode() const { return m_opMode; }
    void setOperationMode(OperationMode mode);
    /// Whether a cell is being edited; true opens the active cell's editor
    /// (refused on a locked cell or in a row mode), false closes it keeping
    /// what was typed.
    bool EditMode() const { return m_editando; }
    void setEditMode(bool on);
    /// Closes the editor dropping what was typed (as Esc in the editor).
    void cancelarEdicion() { terminarEdicion(false); }
    /// The text of the cell being edited as the editor holds it (the active
    /// cell's text when none is edited); setting it changes the editor's text.
    QString EditText() const;
    void setEditText(const QString& text);
    /// Typing into a cell replaces its whole text.
    void setEditModeReplace(bool on) { m_editModeReplace = on; }
    bool EditModeReplace() const { return m_editModeReplace; }

    /// Redraw off: rows and cells are written without repainting or telling
    /// the view row by row; on shows them all at once.
    bool ReDraw() const { return m_redraw; }
    void setReDraw(bool on);

    /// Where picture cells take their pictures from (not owned).
    void setImageList(const ImageList* images);
    const ImageList* imageList() const;

    // Sorting by rows. Key n (1-based) sorts on a column in an order.
    void setSortKey(int n, int col);
    int SortKey(int n) const;
    void setSortKeyOrder(int n, SortKeyOrder order);
    SortKeyOrder sortKeyOrder(int n) const;
    /// Sorts rows row..row2 (-1: all) with the current sort keys, stable;
    /// each row keeps all its cells, hidden ones included.
    void Sort(int row = -1, int row2 = -1);
    /// Sorts all rows on one column.
    void SortByColumn(int col, SortKeyOrder order);

    /// The model, for views and the form translation (header data).
    fpSpreadModelo* modelo() const { return m_modelo; }

signals:
    void Click(int col, int row);
    void DblClick(int col, int row);
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, int shift);
    void LeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    /// A user changed the cell's contents (typed, chose, ticked).
    void Change(int col, int row);
    void EditStart(int col, int row, bool& cancel);
    /// The edit of (col, row) ends; cancel drops what was typed.
    void EditEnd(int col, int row, bool changeMade, bool& cancel);
    /// The editor of (col, row) is gone: after EditEnd, Change and the move
    /// its key made (Tab), if any. The cell holds what the edit left in it.
    void EditorClosed(int col, int row);
    void ButtonClicked(int col, int row);
    /// The grid (or its editor) lost the focus to another control.
    void LostFocus();
    /// The first shown column or row changed by scrolling.
    void TopLeftChange(int oldLeft, int oldTop, int newLeft, int newTop);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    struct Rango {
        int c1, c2, r1, r2;
        bool todasLasFilas;
    };
    Rango rango() const;
    template <typename F>
    void paraCada(F&& f);
    template <typename F>
    void cambiarFormato(F&& cambio);
    const FormatoCelda& formatoActual() const;
    int colDe(const QModelIndex& i) const { return i.isValid() ? i.column() + 1 : 0; }
    int filaDe(const QModelIndex& i) const { return i.isValid() ? i.row() + 1 : 0; }
    QModelIndex indice(int col, int row) const;
    bool avisarSalida(const QModelIndex& destino);
    void pulsarCabeceraFila(int section);
    void pulsarCabeceraColumna(int section);
    bool anunciarTecla(QKeyEvent* event, bool* tragada);
    bool repeticionAjena(const QKeyEvent* event) const;
    void terminarEdicion(bool guardar);
    void aplicarAnchos(int col);
    void alternarCasilla(int col, int row);
    /// A press of his hand, at rest since before the program moved the rows
    /// and within the moment after: the rows go back to where he saw them.
    void volverAFilasVistas(const QMouseEvent* press);

    fpSpreadModelo* m_modelo;
    fpSpreadDelegado* m_delegado;
    int m_row = 0;
    int m_col = 0;
    int m_row2 = 0;
    int m_col2 = 0;
    bool m_blockMode = false;
    bool m_redraw = true;
    bool m_editModeReplace = false;
    /// Where the pointer was last seen over the cells, the row headers or the
    /// rows' scroll bar, when the grid took note of that place, and when it
    /// last moved or a button was used there.
    QPoint m_puntero;
    std::optional<qint64> m_punteroNotado;
    std::optional<qint64> m_punteroMovido; // on the steady clock: the time of day may step
    /// The rows and columns shown before the program moved them, oldest
    /// first, for as long as he may not have seen the move.
    struct FilasVistas {
        int vertical = 0;
        int horizontal = 0;
        qint64 desde = 0; // Reloj's steady clock
        qint64 momento = 0;
    };
    QList<FilasVistas> m_filasVistas;
    OperationMode m_opMode = OperationMode::ExtendedSelect;

    // The cell being edited and what its editor committed.
    bool m_editando = false;
    int m_editCol = 0;
    int m_editRow = 0;
    bool m_hayPendiente = false;
    QString m_pendiente;
    int m_indicePendiente = -1;
    QPointer<QWidget> m_editor;

    // Keys of the editor are announced once, then passed on to it.
    bool m_teclaDelEditor = false;
    bool m_reenviando = false;
    int m_caracterNuevo = 0;
    QModelIndex m_pulsado;
    int m_izquierda = 1;
    int m_arriba = 1;

    struct Ancho {
        int px = -1; // -1: the default width
        bool oculta = false;
    };
    std::vector<Ancho> m_anchos; // by column, [0] the row headers
    std::vector<std::pair<int, SortKeyOrder>> m_sortKeys;
};
