#pragma once

#include "Valor.h"

#include <QString>
#include <QVariant>

// How a text value is stored by the users, customers and companies classes:
// bound as typed, with the one deliberate replacement of the shared quoting
// ("|" becomes "/"), so that a look-up finds what a save wrote.
namespace TextoGuardado {

/// The stored form of a text: Null reads as "", every "|" becomes "/".
inline QString texto(const QVariant& valor)
{
    return Valor::Texto(valor).replace(QLatin1Char('|'), QLatin1Char('/'));
}

/// The same, but an empty text (or Null) is stored as Null.
inline QVariant textoONulo(const QVariant& valor)
{
    const QString t = texto(valor);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace TextoGuardado
