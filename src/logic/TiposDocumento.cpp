/*
 * Builds the set of families from a text or from a list, both through agregar, so that codes are
 * normalised alike and repeated ones count once.
 */
#include "TiposDocumento.h"

TiposDocumento TiposDocumento::desdeTexto(const QString& strTiposDoc)
{
    TiposDocumento t;
    for (const QString& codigo : strTiposDoc.split(QLatin1Char('~'), Qt::SkipEmptyParts))
        t.agregar(codigo);
    return t;
}

TiposDocumento TiposDocumento::desdeLista(const QStringList& codigos)
{
    TiposDocumento t;
    for (const QString& codigo : codigos)
        t.agregar(codigo);
    return t;
}

void TiposDocumento::agregar(const QString& codigo)
{
    const QString c = codigo.trimmed();
    // "9" is stored as "09"; a code longer than two characters is kept whole, since rightJustified
    // only pads here.
    if (!c.isEmpty())
        m_codigos.insert(c.rightJustified(2, QLatin1Char('0')));
}
