/*
 * Builds a Spanish collator once per thread and compares names with it, sparing a sort from
 * constructing one per comparison.
 */
#include "OrdenNatural.h"

#include <QLocale>

namespace OrdenNatural {

QCollator colacion()
{
    QCollator c(QLocale(QLocale::Spanish, QLocale::Spain));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
}

bool antes(const QString& a, const QString& b)
{
    thread_local const QCollator c = colacion();
    return c.compare(a, b) < 0;
}

} // namespace OrdenNatural
