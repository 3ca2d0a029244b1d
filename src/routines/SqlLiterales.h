#pragma once

#include <QString>
#include <QVariant>

/// Values written as SQL text. Statements bind their values; these serve the
/// texts that show a query's criteria and the stored form of a bound text.
namespace Globals {
/// A complete SQL text literal: quotes doubled, "|" turned into "/", the
/// whole between single quotes. Null gives ''.
QString strSQLTexto(const QVariant& valor);
/// The same without the surrounding quotes; Null gives "".
QString strSQLEscapar(const QVariant& valor);
/// Each pair of single quotes back to one, from the left.
QString strSQLDesescapar(const QString& texto);
/// A number text with "." as its decimal point.
QString strPuntoDecimal(const QString& texto);
} // namespace Globals
