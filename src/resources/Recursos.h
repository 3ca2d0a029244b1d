#pragma once

#include <QString>

// The program's built-in files: the string table, pictures and the font of
// printed output. Call iniciar() once before anything reads them (main and
// the tests' main do).
namespace Recursos {

/// Registers the built-in files; safe to call more than once.
void iniciar();

/// The resource path of the font that printed output uses, so that a PDF's
/// text does not depend on the fonts a machine has.
QString rutaFuenteImpresion();

} // namespace Recursos
