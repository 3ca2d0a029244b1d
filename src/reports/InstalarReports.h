#pragma once

// The main window's report commands: INFORMES (the report chooser) and the
// report menu's two items (the documents and the customers report options).
// Installed once at start-up; each enables its toolbar button or menu item.
namespace VentanasReports {

void instalar();

} // namespace VentanasReports
