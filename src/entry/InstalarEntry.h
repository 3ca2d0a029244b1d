#pragma once

// The cheque-entry windows plugged into the main window: new and modify of
// a document open the entry window. Installed once at start-up.
namespace VentanasEntry {

void instalar();

} // namespace VentanasEntry
