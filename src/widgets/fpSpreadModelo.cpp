/*
 * Keeps a sheet's cells in rows that stay empty until written and serves them to Qt views, whose
 * zero-based indexes are one less than the sheet's columns and rows. A write of text, picture,
 * colour or bold checks its range, takes the cell from celdaEscribible and ends in avisarCambio,
 * which signals the views or, while deferred, only sets a flag. m_filasVista is the row count the
 * views know; it may lag behind MaxRows() until sincronizar() closes the gap. Inserting, removing
 * and sorting rows synchronise first, because their signals must speak of rows the views already
 * have.
 */
#include "fpSpreadModelo.h"

#include "FormatoPantalla.h"
#include "ImageList.h"

#include <QCollator>
#include <QFont>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

fpSpreadModelo::fpSpreadModelo(QObject* parent) : QAbstractTableModel(parent) {}

void fpSpreadModelo::setMaxRows(int n)
{
    n = std::max(0, n);
    const int actual = MaxRows();
    if (n > actual) {
        // New rows hold no cells yet. While deferred, m_filasVista keeps its old value, so rows
        // can be appended one by one without a signal for each.
        m_filas.resize(size_t(n));
        if (!m_diferido)
            sincronizar();
    } else if (n < actual) {
        borrarFilas(n + 1, actual - n);
    }
}

void fpSpreadModelo::setMaxCols(int n)
{
    n = std::max(0, n);
    if (n == MaxCols())
        return;
    beginResetModel();
    // One more than n, as element 0 is the row-header column: 5 columns take 6 elements.
    m_columnas.resize(size_t(n) + 1);
    // Rows are cut but not widened, since celda() takes the missing end of a short row as
    // unwritten. Without the cut, columns added again later would show their old cells.
    for (Fila& f : m_filas)
        if (f.celdas.size() > size_t(n) + 1)
            f.celdas.resize(size_t(n) + 1);
    // The reset makes the views read everything again, so rows appended while deferred become
    // known here and no pending change is left to tell.
    m_filasVista = MaxRows();
    m_datosCambiados = false;
    endResetModel();
}

void fpSpreadModelo::insertarFilas(int fila, int n)
{
    // Row MaxRows() + 1 is allowed and appends at the end.
    if (n <= 0 || fila < 1 || fila > MaxRows() + 1)
        return;
    sincronizar();
    // Qt wants the first and last new row, counted from 0: 2 rows inserted at row 3 give 2 and 3.
    beginInsertRows(QModelIndex(), fila - 1, fila + n - 2);
    m_filas.insert(m_filas.begin() + (fila - 1), size_t(n), Fila{});
    m_filasVista = MaxRows();
    endInsertRows();
}

void fpSpreadModelo::borrarFilas(int fila, int n)
{
    if (fila < 1 || fila > MaxRows() || n <= 0)
        return;
    // Cuts the count to the rows that exist: with 10 rows, removing 5 from row 9 removes 2, Qt
    // rows 8 and 9.
    n = std::min(n, MaxRows() - fila + 1);
    sincronizar();
    beginRemoveRows(QModelIndex(), fila - 1, fila + n - 2);
    m_filas.erase(m_filas.begin() + (fila - 1), m_filas.begin() + (fila - 1 + n));
    m_filasVista = MaxRows();
    endRemoveRows();
}

// Null means out of range or never written, and callers then fall back to the column's settings or
// to blanks. Header cells live in m_columnas, so row 0 gives a cell for every valid column.
const fpSpreadModelo::Celda* fpSpreadModelo::celda(int col, int fila) const
{
    if (col < 0 || col > MaxCols() || fila < 0 || fila > MaxRows())
        return nullptr;
    if (fila == 0)
        return &m_columnas[size_t(col)].cabecera;
    const Fila& f = m_filas[size_t(fila - 1)];
    return size_t(col) < f.celdas.size() ? &f.celdas[size_t(col)] : nullptr;
}

// Does no range check: the caller must have done it. The pointer holds only until the rows, the
// columns or that row's cells are resized.
fpSpreadModelo::Celda* fpSpreadModelo::celdaEscribible(int col, int fila)
{
    if (fila == 0)
        return &m_columnas[size_t(col)].cabecera;
    Fila& f = m_filas[size_t(fila - 1)];
    // The first write makes the row's cells for all columns at once, so later writes in it need no
    // further growth.
    if (f.celdas.size() <= size_t(col))
        f.celdas.resize(m_columnas.size());
    return &f.celdas[size_t(col)];
}

// While deferred, which cell changed is forgotten: one flag stands for all, and sincronizar() then
// refreshes the whole sheet. The corner cell (0, 0) belongs to no header section, so it signals
// nothing.
void fpSpreadModelo::avisarCambio(int col, int fila)
{
    if (m_diferido) {
        m_datosCambiados = true;
        return;
    }
    if (fila == 0) {
        if (col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    } else if (col == 0) {
        // Rows the views have not heard of are skipped; they read them when the insertion is told.
        if (fila <= m_filasVista)
            emit headerDataChanged(Qt::Vertical, fila - 1, fila - 1);
    } else if (fila <= m_filasVista) {
        const QModelIndex i = index(fila - 1, col - 1);
        emit dataChanged(i, i);
    }
}

QString fpSpreadModelo::texto(int col, int fila) const
{
    const Celda* c = celda(col, fila);
    return c ? c->texto : QString();
}

void fpSpreadModelo::setTexto(int col, int fila, const QString& texto)
{
    if (col < 0 || col > MaxCols() || fila < 0 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    // Qt compares a null string equal to an empty one, so a null text is let through to replace a
    // stored empty one.
    if (c->texto == texto && !texto.isNull())
        return;
    c->texto = texto;
    avisarCambio(col, fila);
}

int fpSpreadModelo::imagen(int col, int fila) const
{
    const Celda* c = celda(col, fila);
    return c ? c->imagen : 0;
}

void fpSpreadModelo::setImagen(int col, int fila, int indice)
{
    if (col < 0 || col > MaxCols() || fila < 1 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    if (c->imagen == indice)
        return;
    c->imagen = indice;
    avisarCambio(col, fila);
}

// A row out of range, or a cell without its own settings, gives the column's; a column out of
// range gives shared defaults. The reference points into shared settings that a later change may
// replace and free, so don't keep it across one.
const FormatoCelda& fpSpreadModelo::formato(int col, int fila) const
{
    static const FormatoCelda porDefecto;
    if (col < 0 || col > MaxCols())
        return porDefecto;
    const Celda* c = celda(col, fila);
    if (c && c->formato)
        return *c->formato;
    return *m_columnas[size_t(col)].formato;
}

bool fpSpreadModelo::bloqueada(int col, int fila) const
{
    if (col < 0 || col > MaxCols())
        return false;
    const Celda* c = celda(col, fila);
    // BloqueoPropio says the cell has a lock state of its own, which may be unlocked inside a
    // locked column; without it the column decides.
    if (c && (c->marcas & BloqueoPropio))
        return c->marcas & Bloqueada;
    return m_columnas[size_t(col)].bloqueada;
}

void fpSpreadModelo::setBloqueada(int col, int fila, bool lock)
{
    if (col < 0 || col > MaxCols() || fila < 1 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    c->marcas |= BloqueoPropio;
    if (lock)
        c->marcas |= Bloqueada;
    else
        c->marcas &= quint8(~Bloqueada);
}

void fpSpreadModelo::setColumnaBloqueada(int col, bool lock)
{
    if (col < 0 || col > MaxCols())
        return;
    m_columnas[size_t(col)].bloqueada = lock;
    // The column's new state wins over earlier cell locks: dropping both marks makes its cells
    // follow the column again.
    for (Fila& f : m_filas)
        if (size_t(col) < f.celdas.size())
            f.celdas[size_t(col)].marcas &= quint8(~(BloqueoPropio | Bloqueada));
}

QColor fpSpreadModelo::fondo(int col, int fila) const
{
    const Celda* c = celda(col, fila);
    return c && (c->marcas & ConFondo) ? QColor(c->fondo) : QColor();
}

void fpSpreadModelo::setFondo(int col, int fila, const QColor& color)
{
    if (col < 0 || col > MaxCols() || fila < 0 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    // An invalid colour means no colour of its own: the mark is cleared and the old value stays
    // stored but unread. Only red, green and blue are kept, not transparency.
    if (color.isValid()) {
        c->marcas |= ConFondo;
        c->fondo = color.rgb();
    } else {
        c->marcas &= quint8(~ConFondo);
    }
    avisarCambio(col, fila);
}

QColor fpSpreadModelo::frente(int col, int fila) const
{
    const Celda* c = celda(col, fila);
    return c && (c->marcas & ConFrente) ? QColor(c->frente) : QColor();
}

void fpSpreadModelo::setFrente(int col, int fila, const QColor& color)
{
    if (col < 0 || col > MaxCols() || fila < 0 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    if (color.isValid()) {
        c->marcas |= ConFrente;
        c->frente = color.rgb();
    } else {
        c->marcas &= quint8(~ConFrente);
    }
    avisarCambio(col, fila);
}

bool fpSpreadModelo::negrita(int col, int fila) const
{
    const Celda* c = celda(col, fila);
    return c && (c->marcas & Negrita);
}

void fpSpreadModelo::setNegrita(int col, int fila, bool on)
{
    if (col < 0 || col > MaxCols() || fila < 0 || fila > MaxRows())
        return;
    Celda* c = celdaEscribible(col, fila);
    if (on)
        c->marcas |= Negrita;
    else
        c->marcas &= quint8(~Negrita);
    avisarCambio(col, fila);
}

void fpSpreadModelo::setImageList(const ImageList* lista)
{
    // Only the pointer is kept, so the list must outlive its use here or be replaced with null
    // first.
    m_imagenes = lista;
    if (!m_diferido && m_filasVista > 0 && MaxCols() > 0)
        emit dataChanged(index(0, 0), index(m_filasVista - 1, MaxCols() - 1));
}

void fpSpreadModelo::setDiferido(bool on)
{
    if (m_diferido == on)
        return;
    m_diferido = on;
    if (!on)
        sincronizar();
}

// Tells the new rows first, so that the refresh after it covers them too. It works while deferral
// is still on, as when rows are inserted or sorted during a load.
void fpSpreadModelo::sincronizar()
{
    if (MaxRows() > m_filasVista) {
        beginInsertRows(QModelIndex(), m_filasVista, MaxRows() - 1);
        // Raised between the begin and end calls, as Qt expects rowCount() to change there: with 3
        // rows known and 5 stored, rows 3 to 4 are announced.
        m_filasVista = MaxRows();
        endInsertRows();
    }
    if (m_datosCambiados) {
        // Cleared before the signals, so a deferred write made by a listener sets it again and is
        // not lost.
        m_datosCambiados = false;
        if (MaxCols() > 0) {
            emit headerDataChanged(Qt::Horizontal, 0, MaxCols() - 1);
            if (m_filasVista > 0) {
                emit headerDataChanged(Qt::Vertical, 0, m_filasVista - 1);
                emit dataChanged(index(0, 0), index(m_filasVista - 1, MaxCols() - 1));
            }
        }
    }
}

namespace {

// One sort key of one cell: numbers, dates and pictures by value, text by
// the Spanish collation without regard to case. Blank sorts first.
struct ValorOrden {
    // Chooses which field counts: numero when true, otherwise texto.
    bool esNumero = false;
    double numero = 0;
    int texto = -1; // index into the collation keys
};

} // namespace

// Reads all keys once, sorts a list of row offsets by them, then moves the rows and the persistent
// indexes to match. A key column out of range reads the same for every row and so decides nothing.
void fpSpreadModelo::ordenar(const std::vector<ClaveOrden>& claves, int fila1, int fila2)
{
    fila1 = std::max(1, fila1);
    fila2 = std::min(MaxRows(), fila2);
    if (claves.empty() || fila2 <= fila1)
        return;
    sincronizar();
    const int n = fila2 - fila1 + 1;
    const size_t k = claves.size();

    QCollator collator(QLocale(QLocale::Spanish, QLocale::Spain));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // One flat table, k keys per row: key j of row i is at i * k + j, so with 2 keys the second
    // key of the third row is element 5.
    std::vector<ValorOrden> valores(static_cast<size_t>(n) * k);
    std::vector<QCollatorSortKey> textos;
    textos.reserve(size_t(n) * k);
    // Below any finite number, so blank amounts and dates come first ascending and last
    // descending.
    constexpr double kVacio = -std::numeric_limits<double>::infinity();

    for (int i = 0; i < n; ++i) {
        const int fila = fila1 + i;
        for (size_t j = 0; j < k; ++j) {
            const int col = claves[j].col;
            ValorOrden& v = valores[size_t(i) * k + j];
            const FormatoCelda& f = formato(col, fila);
            const QString t = texto(col, fila);
            // Within this switch, continue means the key is done as a number, and break goes on to
            // the text key below. An amount or date that cannot be read is thus sorted as text.
            switch (f.tipo) {
            case CellType::Picture:
                v.esNumero = true;
                v.numero = imagen(col, fila);
                continue;
            case CellType::Float:
            case CellType::Integer:
                if (t.trimmed().isEmpty()) {
                    v.esNumero = true;
                    v.numero = kVacio;
                    continue;
                }
                if (auto d = FormatoPantalla::leerNumero(t, f.separadorDecimal, f.separadorMiles)) {
                    v.esNumero = true;
                    v.numero = *d;
                    continue;
                }
                break;
            case CellType::Date:
                if (t.trimmed().isEmpty()) {
                    v.esNumero = true;
                    v.numero = kVacio;
                    continue;
                }
                if (const QDate d = FormatoPantalla::leerFecha(t, f.ordenFecha, f.separadorFecha); d.isValid()) {
                    v.esNumero = true;
                    v.numero = double(d.toJulianDay());
                    continue;
                }
                break;
            default:
                break;
            }
            v.texto = int(textos.size());
            textos.push_back(collator.sortKey(t));
        }
    }

    std::vector<int> orden(static_cast<size_t>(n));
    std::iota(orden.begin(), orden.end(), 0);
    auto compara = [&](const ValorOrden& a, const ValorOrden& b) {
        if (a.esNumero && b.esNumero)
            return a.numero < b.numero ? -1 : (b.numero < a.numero ? 1 : 0);
        if (a.esNumero != b.esNumero)
            return a.esNumero ? -1 : 1; // numbers before words that do not read as one
        return textos[size_t(a.texto)].compare(textos[size_t(b.texto)]);
    };
    std::stable_sort(orden.begin(), orden.end(), [&](int x, int y) {
        for (size_t j = 0; j < k; ++j) {
            int r = compara(valores[size_t(x) * k + j], valores[size_t(y) * k + j]);
            // Descending turns the sign of the comparison instead of reversing the result, so rows
            // with equal keys keep their order either way.
            if (r != 0)
                return claves[j].ascendente ? r < 0 : r > 0;
        }
        return false;
    });

    // Must come before any row moves: views answer it by saving their selection as persistent
    // indexes, which are mapped below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Fila> tramo;
    tramo.reserve(size_t(n));
    // Whole rows are moved, so row headers, pictures, locks and own settings travel with the text.
    for (int i : orden)
        tramo.push_back(std::move(m_filas[size_t(fila1 - 1 + i)]));
    std::move(tramo.begin(), tramo.end(), m_filas.begin() + (fila1 - 1));

    std::vector<int> nuevaPos(static_cast<size_t>(n));
    // Inverts orden, which gives the old offset for each new place. Rows 2 to 4 holding 30, 10, 20
    // give orden 1, 2, 0 and nuevaPos 2, 0, 1, so an index on row 2 goes to row 4.
    for (int i = 0; i < n; ++i)
        nuevaPos[size_t(orden[size_t(i)])] = i;
    // Taken after the signal above, to include the indexes the views made on receiving it.
    const QModelIndexList antes = persistentIndexList();
    QModelIndexList despues;
    despues.reserve(antes.size());
    for (const QModelIndex& idx : antes) {
        const int r = idx.row() - (fila1 - 1);
        if (r >= 0 && r < n)
            despues << index(fila1 - 1 + nuevaPos[size_t(r)], idx.column());
        else
            despues << idx;
    }
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int fpSpreadModelo::rowCount(const QModelIndex& parent) const
{
    // Gives the rows announced, not MaxRows(), or views would see rows before their insertion was
    // signalled. A table has no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : m_filasVista;
}

int fpSpreadModelo::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : MaxCols();
}

bool fpSpreadModelo::editable(int col, int fila) const
{
    if (col < 1 || fila < 1 || col > MaxCols() || fila > MaxRows() || bloqueada(col, fila))
        return false;
    switch (formato(col, fila).tipo) {
    case CellType::StaticText:
    case CellType::Picture:
        return false;
    default:
        return true;
    }
}

Qt::ItemFlags fpSpreadModelo::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable(index.column() + 1, index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

// c is null for a cell never written; it still has settings in f, so alignment and an empty check
// box are shown for it.
QVariant fpSpreadModelo::valorMostrado(const Celda* c, const FormatoCelda& f, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // These kinds show a picture or a check mark instead of their text, which EditRole and
        // TextoRole still give.
        if (!c || f.tipo == CellType::Picture || f.tipo == CellType::CheckBox)
            return QVariant();
        return c->texto;
    case Qt::EditRole:
    case TextoRole:
        return c ? c->texto : QString();
    case Qt::DecorationRole:
        if (c && c->imagen > 0 && m_imagenes)
            return m_imagenes->Picture(c->imagen);
        return QVariant();
    case Qt::CheckStateRole:
        // An invalid value keeps views from drawing a check box in other kinds of cell.
        if (f.tipo != CellType::CheckBox)
            return QVariant();
        // Only 1, with or without spaces around it, counts as checked; an empty or unwritten cell
        // is unchecked.
        return c && c->texto.trimmed() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // Numbers stand right unless the cell says where.
        if (f.alineacion == HAlign::Left && (f.tipo == CellType::Float || f.tipo == CellType::Integer))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        switch (f.alineacion) {
        case HAlign::Right:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case HAlign::Center:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case HAlign::Left:
            break;
        }
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (c && (c->marcas & ConFondo))
            return QColor(c->fondo);
        return QVariant();
    case Qt::ForegroundRole:
        if (c && (c->marcas & ConFrente))
            return QColor(c->frente);
        return QVariant();
    case Qt::FontRole:
        if (c && (c->marcas & Negrita)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant fpSpreadModelo::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int col = index.column() + 1;
    const int fila = index.row() + 1;
    return valorMostrado(celda(col, fila), formato(col, fila), role);
}

QVariant fpSpreadModelo::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= MaxCols())
            return QVariant();
        const Celda& c = m_columnas[size_t(section) + 1].cabecera;
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == TextoRole)
            return c.texto;
        if (role == Qt::FontRole && (c.marcas & Negrita)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    }
    if (section < 0 || section >= m_filasVista)
        return QVariant();
    // A row without header text displays its number, but the other text roles give an empty
    // string, so a reader can tell the number from a stored text.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == TextoRole) {
        const Celda* c = celda(0, section + 1);
        if (c && !c->texto.isEmpty())
            return c->texto;
        return role == Qt::DisplayRole ? QVariant(QString::number(section + 1)) : QVariant(QString());
    }
    return QVariant();
}

bool fpSpreadModelo::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= MaxCols())
            return false;
        setTexto(section + 1, 0, value.toString());
        return true;
    }
    // Tested against MaxRows(), so a row appended while deferred can get its header before the
    // views know it.
    if (section < 0 || section >= MaxRows())
        return false;
    setTexto(0, section + 1, value.toString());
    return true;
}
