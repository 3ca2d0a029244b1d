/*
 * Prints a stored day in the run's date format and falls back to the stored text when it cannot be
 * read as a date.
 */
#include "TextoFecha.h"

#include "ValoresDatos.h"
#include "VariablesGlobales.h"

namespace TextoFecha {

QString corta(const QVariant& dia)
{
    const QDate d = ValoresDatos::fechaDeBD(dia);
    if (!d.isValid())
        return dia.isNull() ? QString() : dia.toString();
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    // In a Qt date format "mm" stands for minutes; the month needs "MM".
    formato.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return d.toString(formato);
}

} // namespace TextoFecha
