#pragma once

class frmZVI;

/// The main window's customer-file command (Tools menu, "de &Clientes"):
/// the file chosen, the progress window shown while CClientesCtrl imports
/// it, then the window again, modal, with everything the import told.
namespace ImportacionClientes {

void mnuHerram_ImportacionFicherosClientes_Click(frmZVI& principal);

} // namespace ImportacionClientes
