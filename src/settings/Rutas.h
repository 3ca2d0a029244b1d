#pragma once

#include <QString>
#include <QStringList>

// Paths built from names that come from outside (the registry, files, a
// reader delivery): such a name is used only when it is one plain component
// of a path, and every path built from it stays inside its folder.
namespace Rutas {

/// True when `name` can name an entry of a folder and nothing else: not
/// empty, not "." or "..", no "/" or "\" and no NUL.
bool esComponenteSimple(const QString& name);

/// `folder`/`name` when `name` is a plain component; "" otherwise.
QString dentroDe(const QString& folder, const QString& name);

/// Files of `folder` (hidden ones left out) whose name equals `name` without
/// regard to letter case, in name order. Empty when `name` is not plain.
QStringList buscarSinMayusculas(const QString& folder, const QString& name);

/// The first of them, or "" when there is none.
QString primeroSinMayusculas(const QString& folder, const QString& name);

/// Spaces removed at both ends (and only spaces, as the old Trim did).
QString recortar(const QString& text);

} // namespace Rutas
