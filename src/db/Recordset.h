#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3_stmt;

/// A forward-only, read-only result set. Its rows are read when the query
/// runs, so an open set holds no lock on the file; cells are kept in their
/// stored form and turned into values only when read.
///
/// Copies share one set, as object references do (closing one closes all),
/// but not the cursor: each copy moves on its own, so a set handed to a
/// helper comes back where it was. A set can be read again from its first
/// row (MoveFirst).
/// A default-constructed set is "none" (`isNull()`); reading it fails with 91.
///
/// Every row is held in memory until the set is closed: a query that returns
/// many rows never carries image columns (images are read one document at a
/// time, as the data classes do).
/// Columns are read by their alias (case-insensitive) or 0-based index; a
/// Null column reads as an invalid QVariant, kept apart from "" and 0.
/// Reading a field at EOF fails with 3021, an unknown alias with 3265.
class Recordset {
public:
    Recordset() = default;

    bool isNull() const { return !d; }
    /// Open and not closed yet.
    bool abierto() const;

    /// No current row (`EOF` of the old engine; the name is taken by <cstdio>).
    bool Eof() const;
    void MoveNext();
    /// Back to the first row (EOF again when the set is empty).
    void MoveFirst();
    /// Number of rows of the set; callers only test it for non-zero.
    qint64 RecordCount() const;
    void Close();

    QVariant value(const QString& alias) const;
    QVariant value(int index) const;
    QVariant operator[](const QString& alias) const { return value(alias); }

    int FieldCount() const;
    QString FieldName(int index) const;
    bool tieneCampo(const QString& alias) const;

    /// Up to `longitud` bytes of a long binary column of the current row,
    /// from byte `desplazamiento` (0-based); empty past the end or for Null.
    QByteArray GetChunk(const QString& alias, qint64 desplazamiento, qint64 longitud) const;
    /// Size in bytes of a long binary or text column of the current row.
    qint64 FieldSize(const QString& alias) const;

private:
    friend class BaseDatos;
    explicit Recordset(QStringList nombres);
    /// Appends the statement's current row.
    void agregarFila(sqlite3_stmt* st);
    struct Datos;
    struct Celda;
    const Datos& datos() const;
    int indice(const QString& alias) const;
    static int buscar(const Datos& x, const QString& alias);
    /// The cell of the current row; fails at EOF or for a bad index.
    const Celda& celda(int indice) const;
    QVariant valorDe(const Celda& c) const;

    std::shared_ptr<Datos> d;
    qsizetype m_actual = 0;
};
