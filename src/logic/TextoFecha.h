#pragma once

#include <QString>
#include <QVariant>

/// The shown form of a stored day (ISO text), as lists and reports print it.
namespace TextoFecha {

/// The day in the run's date format (`gstrFormatoFecha`, day first when
/// unset); "" for Null; a text that is no date is shown as stored.
QString corta(const QVariant& dia);

} // namespace TextoFecha
