/*
 * Formats "number (source): description" as UTF-8 once, at construction, so what() only has to
 * return a pointer into it.
 */
#include "Failure.h"

Failure::Failure(long number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what(QStringLiteral("%1 (%2): %3").arg(m_number).arg(m_source, m_description).toUtf8())
{
}

Failure Failure::withSource(const QString& source) const
{
    return Failure(m_number, source, m_description);
}
