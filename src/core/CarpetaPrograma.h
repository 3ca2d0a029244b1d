#pragma once

#include <QString>

// The program folder: where the executable, its side files and the reader
// models ("Lectoras") live.
namespace Tools {

/// The program folder: the executable's folder unless a test set another.
QString strCarpetaPrograma();
/// Sets the program folder; "" goes back to the executable's folder.
void fijarCarpetaPrograma(const QString& folder);

} // namespace Tools
