#include "Coleccion.h"

#include "Failure.h"
#include "Valor.h"

namespace {
QString fold(const QString& key)
{
    // ASCII keys (the program's own) fold to their lower case; only others
    // need the Unicode tables.
    const char16_t* const u = reinterpret_cast<const char16_t*>(key.constData());
    bool mayusculas = false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (u[i] >= 0x80)
            return key.toCaseFolded();
        mayusculas = mayusculas || (u[i] >= u'A' && u[i] <= u'Z');
    }
    if (!mayusculas)
        return key;
    QString folded(key.size(), Qt::Uninitialized);
    char16_t* const d = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < key.size(); ++i)
        d[i] = (u[i] >= u'A' && u[i] <= u'Z') ? char16_t(u[i] + (u'a' - u'A')) : u[i];
    return folded;
}

[[noreturn]] void missing(const QString& what)
{
    throw Failure(ErrNum::InvalidCall, QStringLiteral("Coleccion"),
                  QStringLiteral("Argumento o llamada a procedimiento no válida: %1").arg(what));
}
} // namespace

Coleccion::Coleccion(std::initializer_list<std::pair<QString, QVariant>> items)
{
    for (const auto& [key, value] : items)
        Add(value, key);
}

void Coleccion::Add(const QVariant& value, const QString& key)
{
    const QString folded = fold(key);
    if (m_index.contains(folded))
        throw Failure(ErrNum::DuplicateCollectionKey, QStringLiteral("Coleccion"),
                      QStringLiteral("La clave ya está asociada a un elemento de esta colección: %1").arg(key));
    m_index.insert(folded, int(m_items.size()));
    m_exact.insert(key, int(m_items.size()));
    m_items.append({key, value});
}

void Coleccion::set(const QString& key, const QVariant& value)
{
    const int i = indexOf(key);
    if (i < 0)
        Add(value, key);
    else
        m_items[i].second = value;
}

void Coleccion::Remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        missing(key);
    m_items.removeAt(i);
    m_index.clear();
    m_exact.clear();
    for (int n = 0; n < m_items.size(); ++n) {
        m_index.insert(fold(m_items[n].first), n);
        m_exact.insert(m_items[n].first, n);
    }
}

void Coleccion::clear()
{
    m_items.clear();
    m_index.clear();
    m_exact.clear();
}

int Coleccion::indexOf(const QString& key) const
{
    // Folding allocates; try the key as given first.
    const auto exact = m_exact.constFind(key);
    if (exact != m_exact.cend())
        return exact.value();
    return m_index.value(fold(key), -1);
}

QVariant Coleccion::Item(const QString& key) const
{
    const int i = indexOf(key);
    if (i < 0)
        missing(key);
    return m_items[i].second;
}

QVariant Coleccion::Item(int index) const
{
    if (index < 1 || index > m_items.size())
        missing(QString::number(index));
    return m_items[index - 1].second;
}

QString Coleccion::text(const QString& key) const
{
    return Valor::Texto(Item(key));
}

bool Coleccion::contains(const QString& key) const
{
    return indexOf(key) >= 0;
}

QString Coleccion::key(int index) const
{
    if (index < 1 || index > m_items.size())
        missing(QString::number(index));
    return m_items[index - 1].first;
}

QStringList Coleccion::keys() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const auto& item : m_items)
        out.append(item.first);
    return out;
}
