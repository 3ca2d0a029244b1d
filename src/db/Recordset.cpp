/*
 * Holds the rows of a finished query in memory and hands them out by column and cursor position.
 * `agregarFila` copies the statement's current row into a flat cell list plus one shared byte
 * buffer, and `valorDe` turns a cell into a QVariant only on reading. Readers go through
 * `datos()`, which refuses a missing or closed set, and then through `celda()`, which checks
 * column and row. Copies share the `Datos` block, while `m_actual` belongs to each object.
 */
#include "Recordset.h"

#include "BaseDatos.h"
#include "Failure.h"

#include <sqlcipher/sqlite3.h>

// Text and blob contents stay outside the cell, so `entero` and `largo` together describe a slice
// of `Datos::bytes`.
struct Recordset::Celda {
    int tipo = SQLITE_NULL;
    qint64 entero = 0;  // SQLITE_INTEGER value, or the offset of text and blobs in `bytes`
    double real = 0.0;
    int largo = 0;      // bytes of text and blobs
};

// `celdas` holds `filas` times `nombres.size()` entries, and `celda()` relies on that to compute a
// position.
struct Recordset::Datos {
    QStringList nombres;
    QList<Celda> celdas; // row after row
    QByteArray bytes;    // text (UTF-8) and blobs of every cell
    qsizetype filas = 0;
    bool abierto = true;
};

namespace {
const QString kFuente = QStringLiteral("Recordset");

[[noreturn]] void fallar(long numero, const QString& texto)
{
    throw Failure(numero, kFuente, texto);
}
} // namespace

// A plain scan: rows have few columns, and folding the alias into a new
// string for a hash look-up cost more than the read itself. The first column
// of a repeated alias wins, as reading by name did.
int Recordset::buscar(const Datos& x, const QString& alias)
{
    // An exact match on any column beats an earlier one that differs in case: with columns "id"
    // and "ID", "ID" finds index 1 and "Id" finds index 0.
    for (int i = 0; i < x.nombres.size(); ++i)
        if (x.nombres.at(i) == alias)
            return i;
    for (int i = 0; i < x.nombres.size(); ++i)
        if (x.nombres.at(i).compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Recordset::Recordset(QStringList nombres)
{
    d = std::make_shared<Datos>();
    d->nombres = std::move(nombres);
}

void Recordset::agregarFila(sqlite3_stmt* st)
{
    Datos& x = *d;
    const int columnas = int(x.nombres.size());
    for (int i = 0; i < columnas; ++i) {
        Celda c;
        // The type is read before any value, because SQLite leaves it undefined once a column
        // access has converted the value.
        c.tipo = sqlite3_column_type(st, i);
        switch (c.tipo) {
        case SQLITE_INTEGER:
            c.entero = sqlite3_column_int64(st, i);
            break;
        case SQLITE_FLOAT:
            c.real = sqlite3_column_double(st, i);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto* p = c.tipo == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(st, i))
                                                  : static_cast<const char*>(sqlite3_column_blob(st, i));
            // The length is asked for after the text or blob pointer, so it counts the bytes of
            // the very form that was fetched.
            c.largo = sqlite3_column_bytes(st, i);
            // The offset is taken before the append: with 10 bytes already stored, a 4-byte text
            // gets offset 10 and fills bytes 10 to 13.
            c.entero = x.bytes.size();
            x.bytes.append(p, c.largo);
            break;
        }
        default:
            break;
        }
        x.celdas.append(c);
    }
    ++x.filas;
}

QVariant Recordset::valorDe(const Celda& c) const
{
    // `entero` is an offset into `bytes` only for text and blobs; for an
    // integer cell it is the value, which may be anything.
    switch (c.tipo) {
    case SQLITE_INTEGER:
        return QVariant(c.entero);
    case SQLITE_FLOAT:
        return QVariant(c.real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(d->bytes.constData() + c.entero, c.largo));
    case SQLITE_BLOB:
        // An empty blob is not Null.
        return QVariant(c.largo > 0 ? QByteArray(d->bytes.constData() + c.entero, c.largo) : QByteArray(""));
    default:
        return QVariant();
    }
}

const Recordset::Datos& Recordset::datos() const
{
    if (!d)
        fallar(ErrNum::ObjectNotSet, QStringLiteral("Variable de objeto o de bloque With no establecida"));
    if (!d->abierto)
        fallar(3420, QStringLiteral("El objeto no es válido o ya no está establecido."));
    return *d;
}

bool Recordset::abierto() const
{
    return d && d->abierto;
}

bool Recordset::Eof() const
{
    const Datos& x = datos();
    // The cursor starts at 0, so a set without rows is at its end at once.
    return m_actual >= x.filas;
}

void Recordset::MoveNext()
{
    const Datos& x = datos();
    if (m_actual >= x.filas)
        fallar(ErrBD::SinRegistroActivo, QStringLiteral("No hay ningún registro activo."));
    ++m_actual;
}

void Recordset::MoveFirst()
{
    // Called only for its checks: a missing or closed set fails here instead of having its cursor
    // moved.
    datos();
    m_actual = 0;
}

qint64 Recordset::RecordCount() const
{
    return datos().filas;
}

void Recordset::Close()
{
    datos();
    // The flag sits in the shared block, so the other copies fail with 3420 on their next read,
    // whatever row their own cursor is on. A second `Close` fails the same way.
    d->abierto = false;
    d->celdas.clear();
    d->bytes.clear();
    d->filas = 0;
    m_actual = 0;
}

int Recordset::FieldCount() const
{
    return int(datos().nombres.size());
}

QString Recordset::FieldName(int index) const
{
    const Datos& x = datos();
    if (index < 0 || index >= x.nombres.size())
        fallar(ErrBD::CampoNoEncontrado, QStringLiteral("Elemento no encontrado en esta colección."));
    return x.nombres.at(index);
}

bool Recordset::tieneCampo(const QString& alias) const
{
    return buscar(datos(), alias) >= 0;
}

int Recordset::indice(const QString& alias) const
{
    const int i = buscar(datos(), alias);
    if (i < 0)
        fallar(ErrBD::CampoNoEncontrado, QStringLiteral("Elemento no encontrado en esta colección: %1").arg(alias));
    return i;
}

const Recordset::Celda& Recordset::celda(int index) const
{
    const Datos& x = datos();
    // The column is checked before the row, so a bad index at the end of the set is reported as a
    // missing field.
    if (index < 0 || index >= x.nombres.size())
        fallar(ErrBD::CampoNoEncontrado, QStringLiteral("Elemento no encontrado en esta colección."));
    if (m_actual >= x.filas)
        fallar(ErrBD::SinRegistroActivo, QStringLiteral("No hay ningún registro activo."));
    // Cells lie row after row: with 3 columns, row 2 and column 1 give position 2 * 3 + 1 = 7.
    return x.celdas.at(m_actual * x.nombres.size() + index);
}

QVariant Recordset::value(const QString& alias) const
{
    return valorDe(celda(indice(alias)));
}

QVariant Recordset::value(int index) const
{
    return valorDe(celda(index));
}

namespace {
bool enBytes(int tipo) { return tipo == SQLITE_TEXT || tipo == SQLITE_BLOB; }
} // namespace

QByteArray Recordset::GetChunk(const QString& alias, qint64 desplazamiento, qint64 longitud) const
{
    const Celda& c = celda(indice(alias));
    if (c.tipo == SQLITE_NULL || desplazamiento < 0 || longitud <= 0)
        return QByteArray();
    // A number has no stored bytes, so the slice is cut from its text form.
    if (!enBytes(c.tipo))
        return valorDe(c).toString().toUtf8().mid(desplazamiento, longitud);
    if (desplazamiento >= c.largo)
        return QByteArray();
    // The length is capped at the end of the cell, since the next cell's bytes follow directly:
    // offset 8 and length 5 in a 10-byte cell give 2 bytes.
    return d->bytes.mid(c.entero + desplazamiento, qMin<qint64>(longitud, c.largo - desplazamiento));
}

qint64 Recordset::FieldSize(const QString& alias) const
{
    const Celda& c = celda(indice(alias));
    if (c.tipo == SQLITE_NULL)
        return 0;
    // Measured the way `GetChunk` cuts, so the integer 123 counts as 3 bytes.
    return enBytes(c.tipo) ? c.largo : valorDe(c).toString().toUtf8().size();
}
