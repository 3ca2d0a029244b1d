#pragma once

// The main window's report commands: INFORMES (the report chooser), the
// report menu's two items (the documents and the customers report options),
// HISTORICOS (the send history of the selected remittance) and CONSULTA_LOG
// (the import-log viewer).
// Installed once at start-up; each enables its toolbar button or menu item.
namespace VentanasReports {

void instalar();

} // namespace VentanasReports
