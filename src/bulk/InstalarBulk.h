#pragma once

// The bulk-capture windows in the main window: its bulk-capture command
// opens the capture window. Installed once at start-up.
namespace VentanasBulk {

void instalar();

} // namespace VentanasBulk
