#pragma once

#include "frmZVI.h"

/// The master-data windows plugged into the main window: the remittance
/// header dialog behind new and modify of a remittance, the company's
/// accounts behind "ORDENANTES", the customers behind "CLIENTES" and the
/// document query behind "CONSULTADOC".
namespace VentanasMasterdata {

void instalar();

/// What the main window's new and modify of a remittance run: the header
/// dialog for the request, then the remittance tree rebuilt with its branches
/// as they were and the remembered node kept.
void abrirRemesa(frmZVI& principal, const frmZVI::PeticionRemesa& peticion);

/// The company-account window, modal over the main window.
void abrirCuentasEmpresa(frmZVI& principal);

/// The customer window, modal over the main window.
void abrirClientes(frmZVI& principal);

/// The document query, modal over the main window.
void abrirConsultaDocumentos(frmZVI& principal);

} // namespace VentanasMasterdata
