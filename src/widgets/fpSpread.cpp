/*
 * Puts a spreadsheet's interface, with cells counted from 1 and 0 for headers, over a Qt table
 * view whose contents live in fpSpreadModelo. Callers set a column and row, or a block, and the
 * property setters act on that range. Keys, clicks and edits are announced as signals before or
 * after the view acts, and handlers may refuse or change several of them. One edit at a time is
 * tracked from edit through commitData to closeEditor, and operations that would move or drop its
 * row commit it or follow it. The grid also notes when the pointer last moved, to judge which rows
 * a press was aimed at.
 */
#include "fpSpread.h"

#include "CodePage.h"
#include "CodigosTecla.h"
#include "FormatoPantalla.h"
#include "ImageList.h"
#include "Reloj.h"
#include "TeclasSostenidas.h"
#include "Unidades.h"
#include "fpSpreadDelegado.h"
#include "fpSpreadModelo.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <utility>

namespace {

/// Where the pointer was last seen over any window of the program, and when
/// it came there: a grid uncovered under a hand that rests over another
/// window of the program is told that place as the pointer enters it.
class PunteroDelPrograma : public QObject {
public:
    using QObject::QObject;
    // Screen position. It means nothing while `llegado` is empty, before the first event or after
    // olvidarPunteroDelPrograma.
    QPoint lugar;
    std::optional<qint64> llegado; // on the steady clock

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type tipo = event->type();
        // A button used there is the hand at work, not at rest: a drag let
        // go over a grid from another window is a move there.
        const bool boton = tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease
                           || tipo == QEvent::MouseButtonDblClick;
        // Only what reaches a QWindow is noted. Qt delivers a pointer event there before passing
        // it to the widgets, so the place is already up to date when a grid's own filter runs.
        if ((boton || tipo == QEvent::MouseMove || tipo == QEvent::Enter) && watched->isWindowType())
            if (const auto* punto = dynamic_cast<const QSinglePointEvent*>(event)) {
                const QPoint donde = punto->globalPosition().toPoint();
                // An event repeated at the same place keeps the first arrival time; a button
                // renews it even without movement.
                if (boton || donde != lugar || !llegado) {
                    lugar = donde;
                    llegado = Reloj::msTranscurridos();
                }
            }
        return false;
    }
};

QPointer<PunteroDelPrograma>& registroPuntero()
{
    // Made as a child of the application, the watcher goes with it and this pointer turns null, so
    // a later application gets a new one.
    static QPointer<PunteroDelPrograma> p;
    return p;
}

PunteroDelPrograma* punteroDelPrograma()
{
    QPointer<PunteroDelPrograma>& p = registroPuntero();
    // Without an application object nothing is made and the answer is null, which notarPuntero
    // allows for.
    if (!p && qApp) {
        p = new PunteroDelPrograma(qApp);
        qApp->installEventFilter(p);
    }
    return p;
}

/// Notes a move or a button of the pointer over the cells, the row headers
/// or the rows' scroll bar: where it was last seen (`ultimo`), when the grid
/// took note of that place (`notado`) and when it last moved (`movido`).
void notarPuntero(const QEvent* event, QPoint& ultimo, std::optional<qint64>& notado, std::optional<qint64>& movido)
{
    // The place is the one the event carries: the window system repeats it
    // when rows scroll under a pointer at rest or a window over it goes, and
    // a query of the pointer may answer a later or an earlier place.
    const auto* punto = dynamic_cast<const QSinglePointEvent*>(event);
    if (!punto)
        return;
    const qint64 ahora = Reloj::msTranscurridos();
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter: {
        const QPoint donde = punto->globalPosition().toPoint();
        // Come to rest there over another window of the program, it moved
        // then, not now.
        const PunteroDelPrograma* programa = punteroDelPrograma();
        // Empty when the program last saw the pointer at some other place; the move is then dated
        // now.
        const std::optional<qint64> llegado =
            programa && programa->lugar == donde ? programa->llegado : std::optional<qint64>();
        // For example, the pointer came to rest over another window at 1000 and the grid is
        // uncovered under it at 5000. The place is new to the grid, but `movido` becomes 1000, so
        // the hand counts as having rested for four seconds.
        if (donde != ultimo)
            movido = llegado ? llegado : ahora;
        // Back at the grid's own last place, the hand may have left it over
        // the program's other windows and come back since the grid saw it.
        else if (llegado && notado && *llegado > *notado)
            movido = llegado;
        ultimo = donde;
        notado = ahora;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A button counts as the hand at work, so it renews `movido` even where the place is
        // unchanged.
        ultimo = punto->globalPosition().toPoint();
        notado = ahora;
        movido = ahora;
        break;
    default:
        break;
    }
}

} // namespace

fpSpread::fpSpread(QWidget* parent)
    : QTableView(parent), m_modelo(new fpSpreadModelo(this)), m_delegado(new fpSpreadDelegado(m_modelo, this))
{
    // Setting the model gives the view its selection model, which setOperationMode uses at the end
    // of this constructor.
    setModel(m_modelo);
    setItemDelegate(m_delegado);
    TeclasSostenidas::seguir();
    punteroDelPrograma();
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Header presses are the grid's own events; they never select columns.
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    // Every move of the pointer over the cells, the row headers and the
    // rows' scroll bar is seen, button or not: whether it aims or rests is
    // read from when it last moved.
    viewport()->setMouseTracking(true);
    verticalHeader()->viewport()->setMouseTracking(true);
    verticalScrollBar()->setMouseTracking(true);
    verticalScrollBar()->installEventFilter(this);
    // Qt runs the filter installed last first, so the grid's eventFilter sees a press before the
    // view handles it. That lets the rows be scrolled back before the cell under the pointer is
    // looked up.
    viewport()->installEventFilter(this);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // Entry 0 holds the width of the row headers; column n has entry n.
    m_anchos.resize(1);
    setOperationMode(OperationMode::ExtendedSelect);
}

fpSpread::~fpSpread() = default;

// ---------------------------------------------------------------- size

int fpSpread::MaxRows() const
{
    return m_modelo->MaxRows();
}

void fpSpread::setMaxRows(int rows)
{
    // The edit of a row that goes is committed first, so that its handlers
    // get what was typed; an edit of a row that stays goes on.
    if (m_editando && rows < MaxRows() && m_editRow > std::max(0, rows))
        terminarEdicion(true);
    m_modelo->setMaxRows(rows);
    // A grid that has rows gets an active cell, without selecting it. While drawing is off this
    // waits for setReDraw(true), which makes the same check.
    if (m_redraw && MaxRows() > 0 && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(indice(1, 1), QItemSelectionModel::NoUpdate);
}

int fpSpread::MaxCols() const
{
    return m_modelo->MaxCols();
}

void fpSpread::setMaxCols(int cols)
{
    // New columns rebuild the sheet and its editors: an edit is committed first.
    if (std::max(0, cols) != MaxCols())
        terminarEdicion(true);
    m_modelo->setMaxCols(cols);
    // One entry more than the columns, for the row headers: 5 columns need 6 entries. The widths
    // are applied again because the sheet has been rebuilt.
    m_anchos.resize(size_t(MaxCols()) + 1);
    for (int c = 0; c <= MaxCols(); ++c)
        aplicarAnchos(c);
}

void fpSpread::InsertRows(int row, int count)
{
    // An open editor stays on its cell, which moves down with its row.
    const int antes = MaxRows();
    m_modelo->insertarFilas(row, count);
    // The shift is what the row count really grew by, not `count`. With the editor on row 5, two
    // rows inserted at 3 move it to row 7; an insertion at 6 leaves it alone.
    if (m_editando && MaxRows() > antes && m_editRow >= row)
        m_editRow += MaxRows() - antes;
}

void fpSpread::DeleteRows(int row, int count)
{
    // The edit of a row that goes is committed first; an editor of a row
    // that stays goes on, and moves up with its row.
    if (m_editando && count > 0 && m_editRow >= row && m_editRow < row + count)
        terminarEdicion(true);
    const int antes = MaxRows();
    m_modelo->borrarFilas(row, count);
    // Reached only for a row below the deleted ones, or with no edit at all. With the editor on
    // row 7, deleting two rows from 3 leaves it on row 5.
    if (m_editando && m_editRow > row)
        m_editRow -= antes - MaxRows();
}

// ---------------------------------------------------------------- cells

QModelIndex fpSpread::indice(int col, int row) const
{
    // Turns the 1-based cell into the model's 0-based index: column 3, row 5 becomes row 4, column
    // 2. Headers (0) and the whole-range mark (-1) give an invalid index, which callers test for.
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows())
        return QModelIndex();
    m_modelo->sincronizar();
    return m_modelo->index(row - 1, col - 1);
}

int fpSpread::ActiveRow() const
{
    return filaDe(currentIndex());
}

int fpSpread::ActiveCol() const
{
    return colDe(currentIndex());
}

void fpSpread::SetActiveCell(int col, int row)
{
    const QModelIndex i = indice(col, row);
    if (!i.isValid())
        return;
    // Moving to another cell commits the open edit first. This way of moving does not go through
    // avisarSalida, so it asks no LeaveCell handler.
    if (m_editando && i != currentIndex())
        terminarEdicion(true);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

QString fpSpread::Text() const
{
    return m_modelo->texto(m_col, m_row);
}

void fpSpread::setText(const QString& text)
{
    SetText(m_col, m_row, text);
}

QString fpSpread::GetText(int col, int row) const
{
    return m_modelo->texto(col, row);
}

void fpSpread::SetText(int col, int row, const QString& text)
{
    m_modelo->setTexto(col, row, text);
}

fpSpread::Rango fpSpread::rango() const
{
    // A negative column stands for all the columns and a negative row for all the rows. With 5
    // columns, column -1 and row 2 give columns 1 to 5 of row 2. In block mode the corners may
    // come in either order, and a negative one in either corner widens the range in that
    // direction.
    int c1 = m_col, c2 = m_col, r1 = m_row, r2 = m_row;
    if (m_blockMode) {
        c1 = std::min(m_col, m_col2);
        c2 = std::max(m_col, m_col2);
        r1 = std::min(m_row, m_row2);
        r2 = std::max(m_row, m_row2);
    }
    bool todas = false;
    if (c1 < 0) {
        c1 = 1;
        c2 = MaxCols();
    }
    if (r1 < 0) {
        r1 = 1;
        r2 = MaxRows();
        todas = true;
    }
    // Only the far ends are capped. A range that starts past the last row or column ends before it
    // starts, and the loops over it do nothing.
    return Rango{c1, std::min(c2, MaxCols()), r1, std::min(r2, MaxRows()), todas};
}

template <typename F>
void fpSpread::paraCada(F&& f)
{
    const Rango r = rango();
    for (int fila = r.r1; fila <= r.r2; ++fila)
        for (int col = r.c1; col <= r.c2; ++col)
            f(col, fila);
}

template <typename F>
void fpSpread::cambiarFormato(F&& cambio)
{
    const Rango r = rango();
    // With all the rows meant, the change goes to each column's own format instead of cell by
    // cell, so it is made even while the grid has no rows.
    if (r.todasLasFilas) {
        for (int col = r.c1; col <= r.c2; ++col)
            m_modelo->cambiarFormatoColumna(col, cambio);
        return;
    }
    for (int fila = r.r1; fila <= r.r2; ++fila)
        for (int col = r.c1; col <= r.c2; ++col)
            m_modelo->cambiarFormato(col, fila, cambio);
}

const FormatoCelda& fpSpread::formatoActual() const
{
    // Reading uses the first corner only, even in block mode. A column of -1 reads column 0, while
    // a row of -1 is passed on as it is.
    return m_modelo->formato(std::max(m_col, 0), m_row);
}

CellType fpSpread::cellType() const
{
    return formatoActual().tipo;
}

void fpSpread::setCellType(CellType type)
{
    cambiarFormato([type](FormatoCelda& f) {
        f.tipo = type;
        // Setting the combo type, even on a cell that has it already, empties the list and the
        // choice, so the type must be set before the list.
        if (type == CellType::ComboBox) {
            f.lista.clear();
            f.indice = -1;
        }
    });
}

void fpSpread::setTypeHAlign(HAlign align)
{
    cambiarFormato([align](FormatoCelda& f) { f.alineacion = align; });
}

HAlign fpSpread::TypeHAlign() const
{
    return formatoActual().alineacion;
}

void fpSpread::setTypeMaxEditLen(int length)
{
    cambiarFormato([length](FormatoCelda& f) { f.maxLongitud = std::max(0, length); });
}

int fpSpread::TypeMaxEditLen() const
{
    return formatoActual().maxLongitud;
}

void fpSpread::setTypeFloatDecimalPlaces(int places)
{
    cambiarFormato([places](FormatoCelda& f) { f.decimales = std::max(0, places); });
}

int fpSpread::TypeFloatDecimalPlaces() const
{
    return formatoActual().decimales;
}

void fpSpread::setTypeFloatDecimalChar(QChar c)
{
    cambiarFormato([c](FormatoCelda& f) { f.separadorDecimal = c; });
}

QChar fpSpread::TypeFloatDecimalChar() const
{
    return formatoActual().separadorDecimal;
}

void fpSpread::setTypeFloatSepChar(QChar c)
{
    cambiarFormato([c](FormatoCelda& f) { f.separadorMiles = c; });
}

QChar fpSpread::TypeFloatSepChar() const
{
    return formatoActual().separadorMiles;
}

void fpSpread::setTypeFloatMin(double min)
{
    // A limit is in force only once its flag is up, so a minimum of 0 differs from no minimum.
    // closeEditor checks both limits against what was typed.
    cambiarFormato([min](FormatoCelda& f) {
        f.conMinimo = true;
        f.minimo = min;
    });
}

void fpSpread::setTypeFloatMax(double max)
{
    cambiarFormato([max](FormatoCelda& f) {
        f.conMaximo = true;
        f.maximo = max;
    });
}

void fpSpread::setTypeDateFormat(DateFormat format)
{
    cambiarFormato([format](FormatoCelda& f) { f.ordenFecha = format; });
}

DateFormat fpSpread::TypeDateFormat() const
{
    return formatoActual().ordenFecha;
}

void fpSpread::setTypeDateSeparator(QChar c)
{
    cambiarFormato([c](FormatoCelda& f) { f.separadorFecha = c; });
}

QChar fpSpread::TypeDateSeparator() const
{
    return formatoActual().separadorFecha;
}

void fpSpread::setTypeDateMin(const QDate& date)
{
    cambiarFormato([date](FormatoCelda& f) { f.fechaMinima = date; });
}

void fpSpread::setTypeDateMax(const QDate& date)
{
    cambiarFormato([date](FormatoCelda& f) { f.fechaMaxima = date; });
}

void fpSpread::setTypePicMask(const QString& mask)
{
    cambiarFormato([mask](FormatoCelda& f) { f.mascara = mask; });
}

void fpSpread::setTypePictPicture(int index)
{
    // Images are set cell by cell, so a range of all rows reaches the rows there are at the time
    // of the call.
    paraCada([this, index](int col, int fila) { m_modelo->setImagen(col, fila, index); });
}

int fpSpread::TypePictPicture() const
{
    return m_modelo->imagen(m_col, m_row);
}

void fpSpread::setTypeComboBoxList(const QString& tabSeparated)
{
    // Splitting an empty string would give a list with one empty entry, hence the separate case.
    const QStringList lista = tabSeparated.isEmpty() ? QStringList() : tabSeparated.split(QLatin1Char('\t'));
    cambiarFormato([&lista](FormatoCelda& f) {
        f.lista = lista;
        // A choice beyond the new list is dropped: index 3 in a list of three entries becomes -1.
        if (f.indice >= int(lista.size()))
            f.indice = -1;
    });
}

QString fpSpread::TypeComboBoxList() const
{
    return formatoActual().lista.join(QLatin1Char('\t'));
}

void fpSpread::setTypeComboBoxIndex(int index)
{
    // The index is checked against each format's own list, then a second pass writes the chosen
    // entry as text into the combo cells. An index out of range becomes -1 and leaves the text as
    // it was.
    cambiarFormato([index](FormatoCelda& f) { f.indice = index >= 0 && index < f.lista.size() ? index : -1; });
    paraCada([this](int col, int fila) {
        const FormatoCelda& f = m_modelo->formato(col, fila);
        if (f.tipo == CellType::ComboBox && f.indice >= 0)
            m_modelo->setTexto(col, fila, f.lista.at(f.indice));
    });
}

int fpSpread::TypeComboBoxIndex() const
{
    return formatoActual().indice;
}

void fpSpread::setTypeComboBoxString(const QString& text)
{
    cambiarFormato([&text](FormatoCelda& f) {
        // Without a choice the text becomes a new last entry; with one it replaces that entry. The
        // cell's own text is not changed here.
        if (f.indice < 0)
            f.lista.append(text);
        else
            f.lista[f.indice] = text;
    });
}

QString fpSpread::TypeComboBoxString() const
{
    const FormatoCelda& f = formatoActual();
    return f.indice >= 0 && f.indice < f.lista.size() ? f.lista.at(f.indice) : QString();
}

int fpSpread::TypeComboBoxCount() const
{
    return int(formatoActual().lista.size());
}

void fpSpread::setTypeComboBoxEditable(bool on)
{
    cambiarFormato([on](FormatoCelda& f) { f.comboEditable = on; });
}

bool fpSpread::Lock() const
{
    return m_modelo->bloqueada(std::max(m_col, 0), m_row);
}

void fpSpread::setLock(bool on)
{
    const Rango r = rango();
    // Locking all the rows is kept on the columns, as formats are; a smaller range is locked cell
    // by cell.
    if (r.todasLasFilas) {
        for (int col = r.c1; col <= r.c2; ++col)
            m_modelo->setColumnaBloqueada(col, on);
        return;
    }
    paraCada([this, on](int col, int fila) { m_modelo->setBloqueada(col, fila, on); });
}

void fpSpread::setBackColor(const QColor& color)
{
    paraCada([this, &color](int col, int fila) { m_modelo->setFondo(col, fila, color); });
}

QColor fpSpread::BackColor() const
{
    return m_modelo->fondo(m_col, m_row);
}

void fpSpread::setForeColor(const QColor& color)
{
    paraCada([this, &color](int col, int fila) { m_modelo->setFrente(col, fila, color); });
}

QColor fpSpread::ForeColor() const
{
    return m_modelo->frente(m_col, m_row);
}

void fpSpread::setFontBold(bool on)
{
    paraCada([this, on](int col, int fila) { m_modelo->setNegrita(col, fila, on); });
}

bool fpSpread::FontBold() const
{
    return m_modelo->negrita(m_col, m_row);
}

void fpSpread::setSelBackColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Highlight, color);
    p.setColor(QPalette::Inactive, QPalette::Highlight, color);
    setPalette(p);
}

void fpSpread::setSelForeColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::HighlightedText, color);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, color);
    setPalette(p);
}

void fpSpread::setGridBackColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void fpSpread::setGridForeColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

// ---------------------------------------------------------------- columns and rows

void fpSpread::aplicarAnchos(int col)
{
    if (col < 0 || size_t(col) >= m_anchos.size())
        return;
    const Ancho& a = m_anchos[size_t(col)];
    // A width of 0 hides the column as the flag does. A negative one means that no width was set,
    // and the view keeps its own.
    const bool oculta = a.oculta || a.px == 0;
    if (col == 0) {
        verticalHeader()->setVisible(!oculta);
        // A width for the row headers is their least: the view widens them
        // to the numbers they show, so that no number is cut.
        if (a.px > 0)
            verticalHeader()->setMinimumWidth(a.px);
        return;
    }
    setColumnHidden(col - 1, oculta);
    if (a.px > 0)
        setColumnWidth(col - 1, a.px);
}

void fpSpread::setColWidth(int col, double characters)
{
    if (col < 0 || col > MaxCols())
        return;
    // Zero or fewer characters give 0 pixels, which hides the column.
    m_anchos[size_t(col)].px = Unidades::caracteresAPixeles(characters, this);
    aplicarAnchos(col);
}

double fpSpread::ColWidth(int col) const
{
    if (col < 0 || col > MaxCols())
        return 0;
    const int px = m_anchos[size_t(col)].px;
    // A width that was set is answered from the stored value, so a column hidden by its flag still
    // tells it; otherwise the width on the screen is used.
    if (px >= 0)
        return Unidades::pixelesACaracteres(px, this);
    return Unidades::pixelesACaracteres(col == 0 ? verticalHeader()->width() : columnWidth(col - 1), this);
}

void fpSpread::AjustarAncho(int col, bool contenido, int maximo)
{
    if (col < 1 || col > MaxCols())
        return;
    int px = horizontalHeader()->sectionSizeHint(col - 1);
    if (contenido)
        px = std::max(px, sizeHintForColumn(col - 1));
    if (maximo > 0)
        px = std::min(px, maximo);
    // Only ever widens a column: one set to 80 pixels stays at 80 when its heading and contents
    // need 60. The maximum caps the new width but does not narrow a column already wider. A
    // `maximo` of 0 sets no cap.
    if (px <= m_anchos[size_t(col)].px)
        return;
    m_anchos[size_t(col)].px = px;
    aplicarAnchos(col);
}

void fpSpread::setColWidthTwips(int col, int twips)
{
    if (col < 0 || col > MaxCols())
        return;
    m_anchos[size_t(col)].px = Unidades::twipsAPixeles(std::max(0, twips), Unidades::dpiX(this));
    aplicarAnchos(col);
}

int fpSpread::ColWidthTwips(int col) const
{
    if (col < 0 || col > MaxCols())
        return 0;
    int px = m_anchos[size_t(col)].px;
    // A column with no width of its own answers the header's default section size, not the width
    // it has at the moment.
    if (px < 0)
        px = col == 0 ? verticalHeader()->width() : horizontalHeader()->defaultSectionSize();
    return Unidades::pixelesATwips(px, Unidades::dpiX(this));
}

void fpSpread::setColHidden(int col, bool hidden)
{
    if (col < 0 || col > MaxCols())
        return;
    // Hiding is kept apart from the width, so showing the column again brings back the width it
    // had.
    m_anchos[size_t(col)].oculta = hidden;
    aplicarAnchos(col);
}

bool fpSpread::ColHidden(int col) const
{
    if (col < 0 || col > MaxCols())
        return false;
    return m_anchos[size_t(col)].oculta || m_anchos[size_t(col)].px == 0;
}

void fpSpread::setRowHeightTwips(int row, int twips)
{
    const int px = Unidades::twipsAPixeles(std::max(0, twips), Unidades::dpiY(this));
    if (row == -1) {
        // Lowers the least row height when the new height is below it, and does not raise it
        // otherwise.
        verticalHeader()->setMinimumSectionSize(std::min(px, verticalHeader()->minimumSectionSize()));
        verticalHeader()->setDefaultSectionSize(px);
        return;
    }
    if (row == 0) {
        horizontalHeader()->setFixedHeight(px);
        return;
    }
    if (row < 1 || row > MaxRows())
        return;
    m_modelo->sincronizar();
    setRowHeight(row - 1, px);
}

int fpSpread::RowHeightTwips(int row) const
{
    int px = 0;
    if (row == 0)
        px = horizontalHeader()->height();
    else if (row >= 1 && row <= MaxRows())
        px = rowHeight(row - 1);
    return Unidades::pixelesATwips(px, Unidades::dpiY(this));
}

// ---------------------------------------------------------------- scrolling

int fpSpread::TopRow() const
{
    // rowAt(0) is 0-based and is -1 when no row lies at the top: 4 answers row 5, and -1 still
    // answers row 1.
    return std::max(1, rowAt(0) + 1);
}

void fpSpread::setTopRow(int row)
{
    // Scrolling needs a whole cell, so the active column is lent to it, or column 1 when there is
    // none.
    const QModelIndex i = indice(std::max(1, ActiveCol()), row);
    if (i.isValid())
        scrollTo(i, PositionAtTop);
}

void fpSpread::ShowCell(int col, int row)
{
    const QModelIndex i = indice(col, row);
    if (i.isValid())
        scrollTo(i);
}

bool fpSpread::IsCellVisible(int col, int row) const
{
    const QModelIndex i = indice(col, row);
    if (!i.isValid() || isColumnHidden(col - 1))
        return false;
    // The whole cell must be inside the view; one cut by the edge counts as not visible.
    return viewport()->rect().contains(visualRect(i));
}

bool fpSpread::PunteroEnCeldas() const
{
    return viewport()->underMouse();
}

bool fpSpread::PunteroApuntando(int quieto) const
{
    const bool encima =
        PunteroEnCeldas() || verticalHeader()->viewport()->underMouse() || verticalScrollBar()->underMouse();
    // With `quieto` at 300, a move 200 ms ago counts as aiming and one 300 ms ago no longer does.
    // A pointer not seen to move is not aiming.
    return encima && m_punteroMovido && Reloj::msTranscurridos() - *m_punteroMovido < quieto;
}

void fpSpread::RecordarFilasVistas(qint64 momento)
{
    const qint64 ahora = Reloj::msTranscurridos();
    // A move he has had the time to see since is no longer the one he missed.
    m_filasVistas.removeIf([ahora](const FilasVistas& f) { return ahora - f.desde > f.momento; });
    // Stores the scroll positions as they are now, so it has to be called before the rows move.
    // `momento` is how many milliseconds the entry stays good for a press.
    m_filasVistas.append({verticalScrollBar()->value(), horizontalScrollBar()->value(), ahora, momento});
}

void fpSpread::volverAFilasVistas(const QMouseEvent* press)
{
    // The list is emptied whatever is decided below, so one press uses up all the notes.
    const QList<FilasVistas> vistas = std::exchange(m_filasVistas, {});
    const qint64 ahora = Reloj::msTranscurridos();
    // The rows before the first move he cannot have seen yet.
    const auto primera = std::find_if(vistas.cbegin(), vistas.cend(),
                                      [ahora](const FilasVistas& f) { return ahora - f.desde <= f.momento; });
    // Entries are in time order, so the first still valid is the oldest. With notes at 1000 and
    // 1200, each good for 300 ms, a press at 1250 goes back to the first; one at 1350 goes back to
    // the second.
    if (primera == vistas.cend())
        return;
    // A hand that moved since, or as the rows moved, saw where it went.
    if (press->globalPosition().toPoint() != m_puntero || !m_punteroMovido || *m_punteroMovido >= primera->desde)
        return;
    verticalScrollBar()->setValue(primera->vertical);
    horizontalScrollBar()->setValue(primera->horizontal);
}

void fpSpread::olvidarPunteroDelPrograma()
{
    // Reads the register directly, so that forgetting does not create the watcher.
    if (PunteroDelPrograma* p = registroPuntero()) {
        p->lugar = QPoint();
        p->llegado.reset();
    }
}

bool fpSpread::PunteroSobreCelda(int col, int row) const
{
    const QModelIndex i = indice(col, row);
    return i.isValid() && PunteroEnCeldas() && visualRect(i).contains(viewport()->mapFromGlobal(QCursor::pos()));
}

void fpSpread::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // A window that opens under a pointer at rest is told its place as the
    // pointer enters it: the place it had before is no move of his.
    m_puntero = QCursor::pos();
    // Notes the time too: an arrival at this same place that is older than the showing then fails
    // the test in notarPuntero, and `movido` stays as it was.
    m_punteroNotado = Reloj::msTranscurridos();
}

void fpSpread::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Focus moving into the grid's own editor is not a loss.
    QWidget* ahora = QApplication::focusWidget();
    // No focus widget at all, as when another program takes the keyboard, counts as a loss as
    // well.
    if (!ahora || (ahora != this && !isAncestorOf(ahora)))
        emit LostFocus();
}

void fpSpread::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // In the cell modes the cell drawn as selected is the active cell, also
    // when code moved it: one mark, where the user is.
    if (selectionBehavior() == SelectItems && selectionMode() != NoSelection && current.isValid()
        && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags fpSpread::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    // In the cell modes the active cell is always the one mark: a Ctrl+click
    // on it leaves it marked.
    if (selectionBehavior() == SelectItems && selectionMode() == SingleSelection
        && (flags & QItemSelectionModel::Deselect))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

void fpSpread::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    const int izquierda = std::max(1, columnAt(0) + 1);
    const int arriba = std::max(1, rowAt(0) + 1);
    // Scrolling within the same first row and column emits nothing. The new corner is stored
    // before the signal, so a handler that scrolls again starts from the right values.
    if (izquierda != m_izquierda || arriba != m_arriba) {
        const int viejaIzquierda = m_izquierda, viejaArriba = m_arriba;
        m_izquierda = izquierda;
        m_arriba = arriba;
        emit TopLeftChange(viejaIzquierda, viejaArriba, izquierda, arriba);
    }
}

// ---------------------------------------------------------------- selection

bool fpSpread::SelModeSelected() const
{
    if (m_row < 1 || m_row > MaxRows())
        return false;
    m_modelo->sincronizar();
    return selectionModel()->isRowSelected(m_row - 1, QModelIndex());
}

void fpSpread::setSelModeSelected(bool selected)
{
    if (m_row < 1 || m_row > MaxRows() || MaxCols() < 1)
        return;
    m_modelo->sincronizar();
    const QItemSelection fila(m_modelo->index(m_row - 1, 0), m_modelo->index(m_row - 1, MaxCols() - 1));
    // Adds or takes away just this row; the other selected rows stay, since neither flag clears.
    selectionModel()->select(fila, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QList<int> fpSpread::SelectedRows() const
{
    // Several ranges can touch the same row, so a set gives each row once, in ascending order.
    std::set<int> filas;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int f = r.top(); f <= r.bottom(); ++f)
            filas.insert(f + 1);
    return QList<int>(filas.begin(), filas.end());
}

int fpSpread::SelModeSelCount() const
{
    return int(SelectedRows().size());
}

void fpSpread::ClearSelection()
{
    selectionModel()->clearSelection();
}

// ---------------------------------------------------------------- modes

void fpSpread::setOperationMode(OperationMode mode)
{
    m_opMode = mode;
    switch (mode) {
    case OperationMode::Normal:
    case OperationMode::ReadOnly:
        setSelectionBehavior(SelectItems);
        setSelectionMode(SingleSelection);
        break;
    case OperationMode::RowMode:
    case OperationMode::SingleSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        break;
    case OperationMode::MultiSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(MultiSelection);
        break;
    case OperationMode::ExtendedSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(ExtendedSelection);
        break;
    }
    if (selectionBehavior() == SelectRows && MaxCols() > 0) {
        // Cells chosen while editing become whole selected rows again.
        QItemSelection filas;
        // Each range is stretched over all the columns: a cell chosen in row 4 selects the whole
        // of row 4.
        for (const QItemSelectionRange& r : selectionModel()->selection())
            filas.select(m_modelo->index(r.top(), 0), m_modelo->index(r.bottom(), MaxCols() - 1));
        selectionModel()->select(filas, QItemSelectionModel::Select);
    }
    // Only these two modes open editors. Changing to another one commits an edit in progress.
    const bool edita = mode == OperationMode::Normal || mode == OperationMode::RowMode;
    setEditTriggers(edita ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
    if (!edita && m_editando)
        terminarEdicion(true);
}

void fpSpread::setEditMode(bool on)
{
    if (!on) {
        terminarEdicion(true);
        return;
    }
    if (m_editando || editTriggers() == NoEditTriggers)
        return;
    const QModelIndex i = currentIndex();
    // AllEditTriggers makes `edit` accept a call from code whatever started it. It still fails
    // when the cell is not editable or an EditStart handler cancels.
    if (!i.isValid() || !edit(i, AllEditTriggers, nullptr))
        return;
    if (auto* line = qobject_cast<QLineEdit*>(m_editor.data())) {
        // Selected text is replaced by the first key typed; otherwise the cursor goes to the end
        // and typing adds to it.
        if (m_editModeReplace)
            line->selectAll();
        else
            line->end(false);
    }
}

QString fpSpread::EditText() const
{
    // An editor that is not a line edit, such as a combo box, is not read here: the answer is then
    // the active cell's text.
    if (m_editando)
        if (auto* line = qobject_cast<QLineEdit*>(m_editor.data()))
            return line->text();
    return GetText(ActiveCol(), ActiveRow());
}

void fpSpread::setEditText(const QString& text)
{
    if (m_editando)
        if (auto* line = qobject_cast<QLineEdit*>(m_editor.data())) {
            line->setText(text);
            return;
        }
    SetText(ActiveCol(), ActiveRow(), text);
}

void fpSpread::setReDraw(bool on)
{
    // Calls do not nest: one `true` undoes any number of `false`.
    if (m_redraw == on)
        return;
    m_redraw = on;
    if (!on) {
        setUpdatesEnabled(false);
        m_modelo->setDiferido(true);
        return;
    }
    // The model leaves its deferred state before an active cell is looked for, and drawing comes
    // back last, so the screen shows the finished grid.
    m_modelo->setDiferido(false);
    if (MaxRows() > 0 && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(indice(1, 1), QItemSelectionModel::NoUpdate);
    setUpdatesEnabled(true);
    viewport()->update();
}

void fpSpread::setImageList(const ImageList* images)
{
    m_modelo->setImageList(images);
}

const ImageList* fpSpread::imageList() const
{
    return m_modelo->imageList();
}

// ---------------------------------------------------------------- sorting

void fpSpread::setSortKey(int n, int col)
{
    if (n < 1)
        return;
    // Keys may be set in any order. Setting key 3 first creates keys 1 and 2 with column 0 and no
    // order, and Sort passes over them.
    if (m_sortKeys.size() < size_t(n))
        m_sortKeys.resize(size_t(n), {0, SortKeyOrder::None});
    m_sortKeys[size_t(n - 1)].first = col;
}

int fpSpread::SortKey(int n) const
{
    return n >= 1 && size_t(n) <= m_sortKeys.size() ? m_sortKeys[size_t(n - 1)].first : 0;
}

void fpSpread::setSortKeyOrder(int n, SortKeyOrder order)
{
    if (n < 1)
        return;
    if (m_sortKeys.size() < size_t(n))
        m_sortKeys.resize(size_t(n), {0, SortKeyOrder::None});
    m_sortKeys[size_t(n - 1)].second = order;
}

fpSpread::SortKeyOrder fpSpread::sortKeyOrder(int n) const
{
    return n >= 1 && size_t(n) <= m_sortKeys.size() ? m_sortKeys[size_t(n - 1)].second : SortKeyOrder::None;
}

void fpSpread::Sort(int row, int row2)
{
    std::vector<fpSpreadModelo::ClaveOrden> claves;
    for (const auto& [col, orden] : m_sortKeys)
        if (orden != SortKeyOrder::None && col >= 1 && col <= MaxCols())
            claves.push_back({col, orden == SortKeyOrder::Ascending});
    if (claves.empty())
        return;
    // Committed before the rows change places, since the edit is tied to a row number.
    terminarEdicion(true);
    // A row below 1 stands for the first or the last row, so Sort(-1, -1) orders the whole grid.
    m_modelo->ordenar(claves, row < 1 ? 1 : row, row2 < 1 ? MaxRows() : row2);
}

void fpSpread::SortByColumn(int col, SortKeyOrder order)
{
    if (col < 1 || col > MaxCols() || order == SortKeyOrder::None)
        return;
    terminarEdicion(true);
    // Uses a key of its own; the stored sort keys are neither read nor changed.
    m_modelo->ordenar({{col, order == SortKeyOrder::Ascending}}, 1, MaxRows());
}

// ---------------------------------------------------------------- events

bool fpSpread::avisarSalida(const QModelIndex& destino)
{
    // The edit ends first, so a LeaveCell handler reads the text already committed.
    if (m_editando)
        terminarEdicion(true);
    const QModelIndex antes = currentIndex();
    // With no active cell, or when staying on it, there is nothing to leave: the move is allowed
    // without a signal.
    if (!antes.isValid() || antes == destino)
        return true;
    bool cancel = false;
    emit LeaveCell(colDe(antes), filaDe(antes), colDe(destino), filaDe(destino), cancel);
    return !cancel;
}

QModelIndex fpSpread::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex destino = QTableView::moveCursor(cursorAction, modifiers);
    if (!destino.isValid() || destino == currentIndex())
        return destino;
    // Answering the current index makes the view stay where it is, which is how a refused
    // LeaveCell stops the keyboard.
    if (!avisarSalida(destino))
        return currentIndex();
    return destino;
}

bool fpSpread::anunciarTecla(QKeyEvent* event, bool* tragada)
{
    // Returns true when the key is to be typed as another character, left in
    // the event's place by the caller.
    *tragada = false;
    int code = CodigosTecla::codigoTecla(event);
    const int shift = CodigosTecla::estadoMayusculas(event->modifiers());
    if (code != 0) {
        emit KeyDown(code, shift);
        // A handler swallows the key by setting its code to 0; any other change to the code has no
        // effect here.
        if (code == 0) {
            *tragada = true;
            return false;
        }
    }
    const int caracter = CodigosTecla::codigoCaracter(event);
    if (caracter == 0)
        return false;
    int nuevo = caracter;
    emit KeyPress(nuevo);
    if (nuevo == 0) {
        *tragada = true;
        return false;
    }
    // An unchanged character goes on as the original event. If a handler turns 97 (a) into 65 (A),
    // 65 is kept in `m_caracterNuevo` and the caller types it in place of the event.
    if (nuevo == caracter)
        return false;
    m_caracterNuevo = nuevo;
    return true;
}

namespace {

QKeyEvent teclaReemplazada(const QKeyEvent* original, int caracter)
{
    const Qt::Key k = CodigosTecla::teclaQt(caracter);
    QString texto;
    if (caracter == CodigosTecla::vbKeyReturn)
        texto = QStringLiteral("\r");
    else if (caracter == CodigosTecla::vbKeyBack)
        texto = QStringLiteral("\b");
    else if (caracter == CodigosTecla::vbKeyEscape)
        texto = QString(QChar(27));
    else
        texto = CodePage::deWindows1252(QByteArray(1, char(caracter)));
    // Other characters are turned into text as one Windows-1252 byte, so 241 gives ñ. The keypad
    // mark is dropped, since the new character did not come from there.
    return QKeyEvent(QEvent::KeyPress, k, original->modifiers() & ~Qt::KeypadModifier, texto);
}

} // namespace

bool fpSpread::repeticionAjena(const QKeyEvent* event) const
{
    // The repeats of a key that went down elsewhere (on the box it
    // answered, in a cell whose editor it closed) are none of his keys here.
    return TeclasSostenidas::repeticionAjena(event, *this);
}

void fpSpread::keyPressEvent(QKeyEvent* event)
{
    // `m_teclaDelEditor` marks a key already announced: one that came through the editor, or the
    // replacement sent below. Both skip the checks and the signals.
    if (!m_teclaDelEditor && repeticionAjena(event)) {
        event->accept();
        return;
    }
    if (!m_teclaDelEditor) {
        bool tragada = false;
        if (anunciarTecla(event, &tragada)) {
            QKeyEvent otra = teclaReemplazada(event, m_caracterNuevo);
            // Without the flag the nested call would announce the replacement as a new key, and
            // its handlers could replace it again.
            m_teclaDelEditor = true; // already announced
            keyPressEvent(&otra);
            m_teclaDelEditor = false;
            event->accept();
            return;
        }
        if (tragada) {
            event->accept();
            return;
        }
    }
    // Space on a check box cell toggles it here and does not reach the view's own handling.
    if (event->key() == Qt::Key_Space && !m_editando && editTriggers() != NoEditTriggers) {
        const QModelIndex i = currentIndex();
        if (i.isValid() && m_modelo->formato(colDe(i), filaDe(i)).tipo == CellType::CheckBox) {
            alternarCasilla(colDe(i), filaDe(i));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void fpSpread::keyReleaseEvent(QKeyEvent* event)
{
    // Releases produced by auto-repeat are not announced, so a key held down gives one KeyUp when
    // it is let go.
    if (!m_teclaDelEditor && !event->isAutoRepeat()) {
        int code = CodigosTecla::codigoTecla(event);
        if (code != 0)
            emit KeyUp(code, CodigosTecla::estadoMayusculas(event->modifiers()));
    }
    QTableView::keyReleaseEvent(event);
}

void fpSpread::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex destino = indexAt(event->position().toPoint());
    // Cleared before anything can refuse the press, so the release or drag that follows a refused
    // press finds no cell to act on.
    m_pulsado = QModelIndex();
    // Only the left button on a cell chooses; elsewhere nothing moves and the
    // selection stays.
    if (event->button() != Qt::LeftButton || !destino.isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // LeaveCell is asked before the view moves; a refusal leaves the active cell and the selection
    // as they are, and no Click is emitted.
    if (!avisarSalida(destino)) {
        event->accept();
        return;
    }
    m_pulsado = destino;
    QTableView::mousePressEvent(event);
    if (destino.isValid())
        emit Click(colDe(destino), filaDe(destino));
}

void fpSpread::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex aqui = indexAt(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    // The release counts only on the cell that was pressed, so sliding off a button before letting
    // go cancels it.
    if (!aqui.isValid() || aqui != m_pulsado || event->button() != Qt::LeftButton)
        return;
    const int col = colDe(aqui), fila = filaDe(aqui);
    const CellType tipo = m_modelo->formato(col, fila).tipo;
    // A button is refused by its lock alone. A check box also needs a mode that edits, and
    // alternarCasilla then asks whether the cell can be edited.
    if (tipo == CellType::Button && !m_modelo->bloqueada(col, fila))
        emit ButtonClicked(col, fila);
    else if (tipo == CellType::CheckBox && editTriggers() != NoEditTriggers)
        alternarCasilla(col, fila);
}

void fpSpread::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pulsado.isValid()) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // Dragging over the rows selects them; each cell reached is a move.
    const QModelIndex aqui = indexAt(event->position().toPoint());
    // A refused LeaveCell ends the handling of this move, so the drag does not extend the
    // selection to that cell.
    if (aqui.isValid() && aqui != currentIndex() && !avisarSalida(aqui))
        return;
    QTableView::mouseMoveEvent(event);
    // If the view selected without moving the active cell, it is moved here; NoUpdate leaves the
    // selection just made untouched.
    if (aqui.isValid() && aqui != currentIndex())
        selectionModel()->setCurrentIndex(aqui, QItemSelectionModel::NoUpdate);
}

void fpSpread::keyboardSearch(const QString&)
{
    // Typing never jumps to a row: keys are the handlers' to filter.
}

void fpSpread::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex aqui = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !aqui.isValid()) {
        event->accept();
        return;
    }
    // Emitted before the view reacts, so the handlers run before a double click opens an editor.
    emit DblClick(colDe(aqui), filaDe(aqui));
    QTableView::mouseDoubleClickEvent(event);
}

void fpSpread::alternarCasilla(int col, int fila)
{
    if (!m_modelo->editable(col, fila))
        return;
    // Anything other than 1 counts as unmarked, so an empty cell becomes 1 on the first toggle.
    // The text is stored before the signals, and handlers read the new state.
    const bool marcada = m_modelo->texto(col, fila).trimmed() == QLatin1String("1");
    m_modelo->setTexto(col, fila, marcada ? QStringLiteral("0") : QStringLiteral("1"));
    emit Change(col, fila);
    emit ButtonClicked(col, fila);
}

void fpSpread::pulsarCabeceraFila(int section)
{
    if (section < 0 || section >= m_modelo->rowCount())
        return;
    const QModelIndex actual = currentIndex();
    // Keeps the active column, or takes the first when there is no active cell: a press on the
    // header of row 6 with column 3 active goes to column 3 of row 6.
    const QModelIndex destino = m_modelo->index(section, actual.isValid() ? actual.column() : 0);
    if (!avisarSalida(destino))
        return;
    // Whole rows are selected in the row modes. Multiple selection toggles the row on each press
    // and extended selection toggles it only with Ctrl; otherwise the row replaces what was
    // selected.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (selectionBehavior() == SelectItems)
        flags = QItemSelectionModel::ClearAndSelect; // the cell modes mark the active cell alone
    else if (selectionMode() == MultiSelection
             || (selectionMode() == ExtendedSelection && (QApplication::keyboardModifiers() & Qt::ControlModifier)))
        flags |= QItemSelectionModel::Toggle;
    else
        flags |= QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(destino, flags);
    emit Click(0, section + 1);
}

void fpSpread::pulsarCabeceraColumna(int section)
{
    // A column header moves nothing and selects nothing; handlers are told with row 0.
    if (section >= 0 && section < MaxCols())
        emit Click(section + 1, 0);
}

bool fpSpread::eventFilter(QObject* watched, QEvent* event)
{
    // A row's header and the rows' scroll bar are aimed at as the cells
    // are: what the click there does depends on the rows shown.
    if (watched == viewport() || watched == verticalHeader()->viewport() || watched == verticalScrollBar()) {
        // A press sooner than he can have seen the rows move is aimed at
        // the rows he saw; the wheel scrolls from the rows shown.
        if (event->type() == QEvent::MouseButtonPress)
            volverAFilasVistas(static_cast<const QMouseEvent*>(event));
        else if (event->type() == QEvent::Wheel)
            m_filasVistas.clear();
        // Must come after volverAFilasVistas: a press sets `m_punteroMovido` to now, and noted
        // first it would look like a hand that had just moved, so the rows would not go back.
        notarPuntero(event, m_puntero, m_punteroNotado, m_punteroMovido);
    }
    if (watched == viewport())
        return QTableView::eventFilter(watched, event);
    const bool cabeceraColumnas = watched == horizontalHeader()->viewport();
    const bool cabeceraFilas = watched == verticalHeader()->viewport();
    if (cabeceraColumnas || cabeceraFilas) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton)
                return false;
            const QPoint p = me->position().toPoint();
            auto* header = cabeceraColumnas ? horizontalHeader() : verticalHeader();
            // A press on the edge of a section the user may size sizes it;
            // only a press inside is a click. The start of a section is the
            // end of the one before: a double click there sizes that one.
            const int s = header->logicalIndexAt(p);
            if (s < 0)
                return false;
            const auto seAjusta = [header](int seccion) {
                return seccion >= 0 && header->sectionResizeMode(seccion) == QHeaderView::Interactive;
            };
            // The neighbour is found by the order on the screen, which differs from the logical
            // one once sections have been moved. The first section has none.
            const int anterior = header->visualIndex(s) > 0 ? header->logicalIndex(header->visualIndex(s) - 1) : -1;
            const int pos = cabeceraColumnas ? p.x() : p.y();
            const int inicio = header->sectionViewportPosition(s);
            const int borde = inicio + header->sectionSize(s);
            // For a section from 100 to 180, a press at 178 is 2 pixels from its end and sizes it;
            // one at 102 sizes the section before. Neither is announced as a click.
            if ((seAjusta(s) && borde - pos <= 3) || (seAjusta(anterior) && pos - inicio <= 3))
                return false;
            if (event->type() == QEvent::MouseButtonDblClick) {
                if (cabeceraColumnas)
                    emit DblClick(s + 1, 0);
                else
                    emit DblClick(0, s + 1);
            } else if (cabeceraColumnas) {
                pulsarCabeceraColumna(s);
            } else {
                pulsarCabeceraFila(s);
            }
        }
        // The event goes on to the header in any case, so its own resizing keeps working.
        return false;
    }
    if (m_editor && (watched == m_editor || m_editor->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        // A key resent below passes through this filter again. `m_reenviando` lets it through to
        // the editor the second time; without it the resending would not end.
        if (event->type() == QEvent::KeyPress && !m_reenviando) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (repeticionAjena(ke))
                return true;
            bool tragada = false;
            const bool reemplazo = anunciarTecla(ke, &tragada);
            if (tragada)
                return true;
            m_reenviando = true;
            // If the editor ignores the key, Qt passes it up to the grid, and this flag keeps
            // keyPressEvent from announcing it a second time.
            m_teclaDelEditor = true;
            if (reemplazo) {
                QKeyEvent otra = teclaReemplazada(ke, m_caracterNuevo);
                QCoreApplication::sendEvent(watched, &otra);
            } else {
                QCoreApplication::sendEvent(watched, ke);
            }
            m_reenviando = false;
            m_teclaDelEditor = false;
            // The editor already had its copy through sendEvent, so the original stops here.
            return true;
        }
        if (event->type() == QEvent::KeyRelease && !m_reenviando) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int code = CodigosTecla::codigoTecla(ke);
            if (code != 0 && !ke->isAutoRepeat()) {
                int c = code;
                emit KeyUp(c, CodigosTecla::estadoMayusculas(ke->modifiers()));
            }
            // The release is resent like the press, so that an editor passing it up does not cause
            // a second KeyUp from the grid.
            m_reenviando = true;
            m_teclaDelEditor = true;
            QCoreApplication::sendEvent(watched, ke);
            m_reenviando = false;
            m_teclaDelEditor = false;
            return true;
        }
        if (event->type() == QEvent::FocusOut && watched == m_editor) {
            QWidget* ahora = QApplication::focusWidget();
            // Focus going to the grid or to a widget inside it stays in the grid and is not
            // reported as lost.
            if (ahora && ahora != this && !isAncestorOf(ahora))
                emit LostFocus();
        }
        if (event->type() == QEvent::MouseButtonDblClick && m_editando) {
            // Copied first, because a handler may end this edit or start another. If the edit
            // ended, the event is kept from the editor that has closed.
            const int col = m_editCol, fila = m_editRow;
            emit DblClick(col, fila);
            return !m_editando; // the handler may have ended the edit
        }
    }
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- editing

bool fpSpread::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const int col = colDe(index), fila = filaDe(index);
    // An invalid index gets a plain type just to have a value; `abre` is false for it in any case.
    const CellType tipo = index.isValid() ? m_modelo->formato(col, fila).tipo : CellType::Edit;
    // An editor opens for an editable cell that is neither a button nor a check box, when no other
    // edit is open. The trigger must be one the mode allows, or the call from setEditMode.
    const bool abre = index.isValid() && !m_editando && m_modelo->editable(col, fila) && tipo != CellType::Button
                      && tipo != CellType::CheckBox
                      && (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (!abre)
        return QTableView::edit(index, trigger, event);
    bool cancel = false;
    emit EditStart(col, fila, cancel);
    if (cancel)
        return false;
    // The state is set before the view creates the editor, so code reached while it opens already
    // finds the edit and its cell. It is undone when the view opens none.
    m_editando = true;
    m_editCol = col;
    m_editRow = fila;
    m_hayPendiente = false;
    if (!QTableView::edit(index, trigger, event)) {
        m_editando = false;
        return false;
    }
    m_editor = m_delegado->editorActual();
    if (m_editor) {
        // Installed after the delegate's own filter, so the grid sees keys first.
        m_editor->installEventFilter(this);
        // The children are watched too, because a composite editor such as an editable combo box
        // takes its keys in an inner line edit.
        for (QWidget* hijo : m_editor->findChildren<QWidget*>())
            hijo->installEventFilter(this);
    }
    return true;
}

void fpSpread::commitData(QWidget* editor)
{
    if (!m_editando || editor != m_editor)
        return;
    // Only puts aside what was typed. The cell is written in closeEditor, once the value has been
    // checked.
    m_pendiente = fpSpreadDelegado::textoEditor(editor);
    m_indicePendiente = fpSpreadDelegado::indiceEditor(editor);
    m_hayPendiente = true;
}

void fpSpread::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool propio = m_editando && editor == m_editor;
    const int colEditada = m_editCol, filaEditada = m_editRow;
    if (propio) {
        // The edit is marked as over before any signal, so a handler that moves the active cell or
        // sorts does not close this editor again.
        m_editando = false;
        m_editor = nullptr;
        const int col = m_editCol, fila = m_editRow;
        // Copied by value, because the writes below change the cell's format while its old choice
        // is still needed to undo them.
        const FormatoCelda f = m_modelo->formato(col, fila);
        const QString viejo = m_modelo->texto(col, fila);
        QString nuevo = m_pendiente;
        // An editor closed with nothing committed, as with Esc, has no valid new text: the cell
        // stays as it was, and EditEnd still comes with no change.
        bool valido = m_hayPendiente;
        if (valido && (f.tipo == CellType::Float || f.tipo == CellType::Integer) && !nuevo.trimmed().isEmpty()) {
            const auto v = FormatoPantalla::leerNumero(nuevo, f.separadorDecimal, f.separadorMiles);
            // Limits include their own values. With a maximum of 100, 100 is taken and 150 is not,
            // and the old text stays. Empty text skips the check, so a number can be cleared.
            valido = v && (!f.conMinimo || *v >= f.minimo) && (!f.conMaximo || *v <= f.maximo);
            if (valido)
                nuevo = FormatoPantalla::numero(*v, f.tipo == CellType::Integer ? 0 : f.decimales, f.separadorDecimal,
                                                f.separadorMiles);
        } else if (valido && f.tipo == CellType::Date && !nuevo.trimmed().isEmpty()) {
            const QDate d = FormatoPantalla::leerFecha(nuevo, f.ordenFecha, f.separadorFecha);
            // A date limit counts only when it is a valid date, and the limits themselves are
            // accepted. An unreadable date keeps the old text.
            valido = d.isValid() && (!f.fechaMinima.isValid() || d >= f.fechaMinima)
                     && (!f.fechaMaxima.isValid() || d <= f.fechaMaxima);
            if (valido)
                nuevo = FormatoPantalla::fecha(d, f.ordenFecha, f.separadorFecha);
        }
        // Two combo entries may have the same text, so a different choice counts as a change even
        // when the text is equal.
        const bool cambio = valido && (nuevo != viejo || (f.tipo == CellType::ComboBox && m_indicePendiente != f.indice));
        m_hayPendiente = false;
        // The new text is in the cell while EditEnd runs; cancel puts the old one back.
        if (cambio) {
            m_modelo->setTexto(col, fila, nuevo);
            if (f.tipo == CellType::ComboBox)
                m_modelo->cambiarFormato(col, fila, [this](FormatoCelda& g) { g.indice = m_indicePendiente; });
        }
        bool cancel = false;
        emit EditEnd(col, fila, cambio, cancel);
        if (cambio && cancel) {
            m_modelo->setTexto(col, fila, viejo);
            if (f.tipo == CellType::ComboBox)
                m_modelo->cambiarFormato(col, fila, [&f](FormatoCelda& g) { g.indice = f.indice; });
        } else if (cambio) {
            // Change follows EditEnd and is emitted only for a change that no handler cancelled.
            emit Change(col, fila);
        }
    }
    // The view closes its editor after the value is settled, so whatever its hint makes it do next
    // finds the final text. EditorClosed comes last, with the cell copied at the start.
    QTableView::closeEditor(editor, hint);
    if (propio)
        emit EditorClosed(colEditada, filaEditada);
}

void fpSpread::terminarEdicion(bool guardar)
{
    if (!m_editando)
        return;
    QWidget* editor = m_editor;
    // With the editor already gone there is nothing to read or close: the flag is lowered, and
    // neither EditEnd nor EditorClosed is emitted.
    if (!editor) {
        m_editando = false;
        return;
    }
    // Committing must precede closing, because closeEditor drops what commitData has not put
    // aside.
    if (guardar)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}
