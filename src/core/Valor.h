#pragma once

#include <QString>
#include <QVariant>

/// Values that may be Null. Null is an empty QVariant, kept apart from an
/// empty text and from 0, as database columns and record items need.
namespace Valor {
inline QVariant Nulo() { return QVariant(); }
inline bool EsNulo(const QVariant& v) { return !v.isValid() || v.isNull(); }
/// The value as text; Null reads as "".
QString Texto(const QVariant& v);
/// The value as a number; Null and non-numbers read as 0.
double Numero(const QVariant& v);
/// True when the value holds a number (integer or floating point), not text.
bool EsNumero(const QVariant& v);
/// An empty text becomes Null, anything else stays as it is.
QVariant NuloSiVacio(const QVariant& v);
} // namespace Valor
