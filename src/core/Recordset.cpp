/*
 * Keeps a query's result in memory as column names and rows of cells, with a cursor that only
 * moves forward. The methods that read or move pass through datos(), which throws a Failure when
 * there is no data block or the set is closed. Cell reads then turn the alias into a column number
 * with indice() and fetch from the current row with celda(). A caller loops while Eof() is false,
 * reads, and calls MoveNext().
 */
#include "Recordset.h"

#include "BaseDatos.h"
#include "Failure.h"

#include <QHash>

struct Recordset::Datos {
    QStringList nombres;
    QList<QList<QVariant>> filas;
    qsizetype actual = 0;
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
    for (int i = 0; i < x.nombres.size(); ++i)
        if (x.nombres.at(i).compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Each row must hold at least as many cells as there are names, because celda() checks the column
// against the names alone.
Recordset::Recordset(QStringList nombres, QList<QList<QVariant>> filas)
    : d(std::make_shared<Datos>())
{
    d->nombres = std::move(nombres);
    d->filas = std::move(filas);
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
    return x.actual >= x.filas.size();
}

void Recordset::MoveNext()
{
    const Datos& x = datos();
    // The cursor may step one past the last row, which is Eof. With two rows it goes 0, 1, 2, and
    // a third call throws.
    if (x.actual >= x.filas.size())
        fallar(ErrBD::SinRegistroActivo, QStringLiteral("No hay ningún registro activo."));
    ++d->actual;
}

qint64 Recordset::RecordCount() const
{
    return datos().filas.size();
}

void Recordset::Close()
{
    // Called for its checks alone, so closing a set twice throws.
    datos();
    d->abierto = false;
    d->filas.clear();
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

// The reference points into the stored row, so it must not be kept past Close(). The column is
// checked before the row, so a bad column is reported even at Eof.
const QVariant& Recordset::celda(int index) const
{
    const Datos& x = datos();
    if (index < 0 || index >= x.nombres.size())
        fallar(ErrBD::CampoNoEncontrado, QStringLiteral("Elemento no encontrado en esta colección."));
    if (x.actual >= x.filas.size())
        fallar(ErrBD::SinRegistroActivo, QStringLiteral("No hay ningún registro activo."));
    return x.filas.at(x.actual).at(index);
}

QVariant Recordset::value(const QString& alias) const
{
    return celda(indice(alias));
}

QVariant Recordset::value(int index) const
{
    return celda(index);
}

QByteArray Recordset::GetChunk(const QString& alias, qint64 desplazamiento, qint64 longitud) const
{
    const QVariant& v = celda(indice(alias));
    if (!v.isValid() || desplazamiento < 0 || longitud <= 0)
        return QByteArray();
    // Text is cut by its UTF-8 bytes, so a chunk can end inside a character.
    const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    if (desplazamiento >= bytes.size())
        return QByteArray();
    // A length past the end is clipped: 10 bytes read from offset 8 with length 5 give 2.
    return bytes.mid(desplazamiento, longitud);
}

qint64 Recordset::FieldSize(const QString& alias) const
{
    const QVariant& v = celda(indice(alias));
    if (!v.isValid())
        return 0;
    // Measured in the same bytes GetChunk() cuts, so the size can bound a loop of chunks.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().toUtf8().size();
}
