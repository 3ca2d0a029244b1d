#pragma once

#include <QString>

class QWidget;

// Pictures of the windows for review without a display: `./dev capturas`
// runs the tests named "Captura…" with ZVI_CAPTURAS naming the folder.
namespace Capturas {

/// True when pictures are asked for.
bool activas();

/// Saves `ventana`, shown and laid out, as <nombre>.png in the pictures
/// folder; nothing when pictures are not asked for.
void guardar(QWidget* ventana, const QString& nombre);

/// Writes the demo installation's data into the open database and makes its
/// company the run's company, so that a picture shows real rows.
void cargarDatosDemo();

} // namespace Capturas
