#pragma once

#include <QString>

/// Text helpers with the old runtime's meaning.
namespace Cadenas {
/// Blanks (U+0020) off both ends; tabs and other white space are part of the text.
QString sinBlancos(const QString& text);
/// The same, seen in place.
QStringView sinBlancos(QStringView text);
} // namespace Cadenas
