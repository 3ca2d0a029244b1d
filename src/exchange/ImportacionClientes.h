#pragma once

class frmZVI;

/// The main window's customer-file command (Tools menu, "de &Clientes"):
/// the file chosen, the progress window shown once, modal, while
/// CClientesCtrl imports it, and kept with everything the import told until
/// the clerk closes it.
namespace ImportacionClientes {

void mnuHerram_ImportacionFicherosClientes_Click(frmZVI& principal);

} // namespace ImportacionClientes
