#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

/// A keyed record passed between layers (colTalon, colCliente, …): keys match
/// without regard to case, items keep their insertion order and can also be
/// reached by their 1-based position. Asking for a missing key is a failure.
class Coleccion {
public:
    Coleccion() = default;
    Coleccion(std::initializer_list<std::pair<QString, QVariant>> items);

    /// Adds an item; a key already present is a failure (number 457).
    void Add(const QVariant& value, const QString& key);
    /// Sets the item of `key`, adding it at the end when missing.
    void set(const QString& key, const QVariant& value);
    void Remove(const QString& key);
    void clear();

    QVariant Item(const QString& key) const;
    /// 1-based, as the callers count.
    QVariant Item(int index) const;
    QVariant operator[](const QString& key) const { return Item(key); }

    /// The item's text; Null reads as "".
    QString text(const QString& key) const;

    bool contains(const QString& key) const;
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QString key(int index) const;
    QStringList keys() const;

private:
    struct Elemento {
        QString key;
        QString folded;
        QVariant value;
    };
    /// Up to this many items keys are found by a walk: a record of a dozen
    /// fields is built and read once, and hashing it costs more.
    static constexpr qsizetype kSinIndice = 16;

    int indexOf(const QString& key) const;
    int indexOfFolded(const QString& folded) const;
    void indexar();

    QList<Elemento> m_items;
    QHash<QString, int> m_index; // folded key → position in m_items (past kSinIndice items)
    QHash<QString, int> m_exact; // key as added → position: callers mostly ask with it
};
