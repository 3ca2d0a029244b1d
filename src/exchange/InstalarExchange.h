#pragma once

/// Plugs the import and export windows into the main window and the logon.
namespace VentanasExchange {

void instalar();

} // namespace VentanasExchange
