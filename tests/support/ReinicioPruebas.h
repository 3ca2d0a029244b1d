#pragma once

#include <QStringList>

/// Every static seam of the program and the state of the run, put back as
/// a fresh process has them. The window fixture runs it before and after
/// each test; a seam added to the program is added here.
namespace ReinicioPruebas {

/// Puts everything back.
void todo();

/// The names of the seams `todo` puts back, in order (for the fixture's
/// own test).
QStringList nombres();

} // namespace ReinicioPruebas
