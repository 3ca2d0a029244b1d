/*
 * Checks names before they are joined to a folder, finds files without regard to letter case, and
 * trims spaces. Both ways of building a path go through the same name check, and a refused name
 * gives an empty result instead of a path.
 */
#include "Rutas.h"

#include <QDir>
#include <QFileInfo>

namespace Rutas {

bool esComponenteSimple(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Both separators are refused on every platform, even where "\" is legal in a file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            return false;
    }
    return true;
}

QString dentroDe(const QString& folder, const QString& name)
{
    if (!esComponenteSimple(name))
        return QString();
    return QDir(folder).filePath(name);
}

QStringList buscarSinMayusculas(const QString& folder, const QString& name)
{
    QStringList found;
    if (!esComponenteSimple(name))
        return found;
    const QDir dir(folder);
    // The folder is listed because a case-sensitive file system can hold both "a.jpg" and "A.JPG".
    const QStringList entries = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            found.append(dir.filePath(entry));
    }
    return found;
}

QString primeroSinMayusculas(const QString& folder, const QString& name)
{
    const QStringList found = buscarSinMayusculas(folder, name);
    return found.isEmpty() ? QString() : found.first();
}

QString recortar(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

} // namespace Rutas
