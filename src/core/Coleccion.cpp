/*
 * Keeps a keyed record as a list in insertion order, with two hash indexes beside it once it holds
 * more than 16 items. A lookup tries the key as given and folds its case only when that fails. The
 * indexes hold positions in the list, so a change that moves items must rebuild both.
 */
#include "Coleccion.h"

#include "Failure.h"
#include "Valor.h"

namespace {
// Two keys are the same when their folded texts are equal: "IdTalon" and "IDTALON" both give
// "idtalon". toCaseFolded lowers ASCII letters in the same way, so both paths agree.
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
    QString folded = fold(key);
    if (indexOfFolded(folded) >= 0)
        throw Failure(ErrNum::DuplicateCollectionKey, QStringLiteral("Coleccion"),
                      QStringLiteral("La clave ya está asociada a un elemento de esta colección: %1").arg(key));
    const int n = int(m_items.size());
    m_items.append({key, folded, value});
    // The 17th item finds the index empty and has the whole list indexed; from the 18th on, each
    // item is entered singly at position n.
    if (m_items.size() > kSinIndice) {
        if (m_index.isEmpty()) {
            indexar();
        } else {
            m_index.insert(std::move(folded), n);
            m_exact.insert(key, n);
        }
    }
}

void Coleccion::set(const QString& key, const QVariant& value)
{
    const int i = indexOf(key);
    if (i < 0)
        Add(value, key);
    else
        m_items[i].value = value;
}

void Coleccion::Remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        missing(key);
    m_items.removeAt(i);
    // The items behind the removed one have moved down by one, so their indexed positions are out
    // of date. A list back at 16 items loses its indexes here.
    indexar();
}

void Coleccion::clear()
{
    m_items.clear();
    m_index.clear();
    m_exact.clear();
}

void Coleccion::indexar()
{
    m_index.clear();
    m_exact.clear();
    // Both indexes stay empty for a short list, which is how the lookups know to walk it.
    if (m_items.size() <= kSinIndice)
        return;
    for (int n = 0; n < m_items.size(); ++n) {
        m_index.insert(m_items[n].folded, n);
        m_exact.insert(m_items[n].key, n);
    }
}

int Coleccion::indexOfFolded(const QString& folded) const
{
    // An index that is not empty covers the whole list, so a miss here is final and needs no walk.
    if (!m_index.isEmpty())
        return m_index.value(folded, -1);
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].folded == folded)
            return i;
    return -1;
}

int Coleccion::indexOf(const QString& key) const
{
    // Folding allocates; try the key as given first.
    if (!m_exact.isEmpty()) {
        // A hit can be trusted to be the only match, as Add refuses keys that differ only in case.
        // A miss may still be a difference in case, so it goes on to the folded lookup.
        const auto exact = m_exact.constFind(key);
        if (exact != m_exact.cend())
            return exact.value();
    } else {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].key == key)
                return i;
    }
    return indexOfFolded(fold(key));
}

QVariant Coleccion::Item(const QString& key) const
{
    const int i = indexOf(key);
    if (i < 0)
        missing(key);
    return m_items[i].value;
}

QVariant Coleccion::Item(int index) const
{
    // Positions run from 1 to Count(), so 0 fails like a missing key does.
    if (index < 1 || index > m_items.size())
        missing(QString::number(index));
    return m_items[index - 1].value;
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
    return m_items[index - 1].key;
}

QStringList Coleccion::keys() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const auto& item : m_items)
        out.append(item.key);
    return out;
}
