#pragma once

#include <QString>

class QWidget;

/// The window a user reaches once he has accepted a company: the logon
/// window opens it here, and the change of user or company unloads it here.
namespace VentanaPrincipal {

/// Opens the main window of the run's company for the user code `strUser`
/// (without waiting) and returns it.
QWidget* Mostrar(const QString& strUser);
/// Closes the main window from the program: no question, no compaction.
void Descargar(QWidget* principal);

} // namespace VentanaPrincipal
