/*
 * Converts values to and from the text placed between SQL quotes, and decimal separators to
 * points; strSQLDesescapar undoes the doubled quotes but cannot restore a "|" turned into "/".
 */
#include "SqlLiterales.h"

#include "TextoNumerico.h"

namespace Globals {

QString strSQLTexto(const QVariant& valor)
{
    return QLatin1Char('\'') + strSQLEscapar(valor) + QLatin1Char('\'');
}

QString strSQLEscapar(const QVariant& valor)
{
    QString t = TextoNumerico::textoRegional(valor);
    t.replace(QLatin1Char('|'), QLatin1Char('/'));
    t.replace(QLatin1String("'"), QLatin1String("''"));
    return t;
}

QString strSQLDesescapar(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1String("''"), QLatin1String("'"));
    return t;
}

QString strPuntoDecimal(const QString& texto)
{
    const QString d = TextoNumerico::separadorDecimal();
    // An empty separator must not reach replace, which would insert points throughout the text.
    if (d.isEmpty() || d == QLatin1String("."))
        return texto;
    QString t = texto;
    t.replace(d, QLatin1String("."));
    return t;
}

} // namespace Globals
