#pragma once

#include <QString>

// The leading number of a setting or side-file text, read as the old
// runtime's Val read it.
namespace NumerosAjustes {

/// The number the text begins with, "." as decimal point, blanks ignored;
/// 0 when it begins with none.
double inicial(const QString& text);

} // namespace NumerosAjustes
