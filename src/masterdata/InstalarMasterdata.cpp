#include "InstalarMasterdata.h"

#include "FrmConsultaDoc.h"
#include "FrmMantenimientoRemesas.h"
#include "FrmMtoClientes.h"
#include "TreeView.h"
#include "Ventanas.h"
#include "frmMantenimientoOrdenantes.h"

#include <QTreeWidgetItem>

namespace {

/// Rebuilds the main window's tree; the node it remembers by position is
/// found again by its key, since a new remittance shifts the positions.
void reconstruirArbol(frmZVI& principal)
{
    auto* arbol = principal.findChild<TreeView*>(QStringLiteral("tvwDatos"));
    if (!arbol)
        return;
    const qint32 indice = principal.lngNodeSeleccionado;
    const QString clave =
        indice >= 1 && indice <= arbol->Count() ? arbol->Key(arbol->NodeAt(indice)) : QString();
    principal.RecargarArbol();
    if (QTreeWidgetItem* n = clave.isEmpty() ? nullptr : arbol->Node(clave))
        principal.lngNodeSeleccionado = principal.IndiceNodo(n);
}

} // namespace

namespace VentanasMasterdata {

void abrirRemesa(frmZVI& principal, const frmZVI::PeticionRemesa& peticion)
{
    {
        FrmMantenimientoRemesas ficha(&principal);
        ficha.PIdRemesa = peticion.PIdRemesa;
        if (ficha.Form_Load()) {
            if (peticion.PIdRemesa == 0) {
                ficha.FijarOpcionTipo(peticion.opcionTipo);
                ficha.mblnPVez = !peticion.primeraVezTerminada;
            }
            Ventanas::modal(ficha);
        }
    }
    try {
        reconstruirArbol(principal);
    } catch (const std::exception&) {
        // The tree keeps what it showed; the next refresh rebuilds it.
    }
}

void abrirCuentasEmpresa(frmZVI& principal)
{
    frmMantenimientoOrdenantes ventana(&principal);
    Ventanas::modal(ventana);
}

void abrirClientes(frmZVI& principal)
{
    FrmMtoClientes ventana(&principal);
    Ventanas::modal(ventana);
}

void abrirConsultaDocumentos(frmZVI& principal)
{
    FrmConsultaDoc ventana(&principal);
    Ventanas::modal(ventana);
}

void instalar()
{
    frmZVI::fijarVentanaRemesas(&abrirRemesa);
    frmZVI::fijarComando(QStringLiteral("ORDENANTES"), &abrirCuentasEmpresa);
    // The main window reloads its documents afterwards when it shows any.
    frmZVI::fijarComando(QStringLiteral("CLIENTES"), &abrirClientes);
    // Nothing is refreshed when the query closes.
    frmZVI::fijarComando(QStringLiteral("CONSULTADOC"), &abrirConsultaDocumentos);
}

} // namespace VentanasMasterdata
