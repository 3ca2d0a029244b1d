/*
 * Gathers a window's customer boxes or its account boxes into the same struct type; both ways go
 * through one helper that looks a line edit up by its object name.
 */
#include "ControlesDatosCliente.h"

#include "ControlesVentana.h"

#include <QLineEdit>

namespace {
constexpr const char* kContrato = "ControlesDatosCliente";

QLineEdit* caja(QWidget* ventana, const char* nombre)
{
    return ControlesVentana::buscar<QLineEdit>(ventana, kContrato, nombre, "QLineEdit");
}
} // namespace

ControlesDatosCliente ControlesDatosCliente::deCliente(QWidget* ventana)
{
    // The four account pointers stay null here, so they must not be followed in this struct.
    ControlesDatosCliente c;
    c.txtClaveCli = caja(ventana, "txtClaveCli");
    c.txtNombreCli = caja(ventana, "txtNombreCli");
    c.txtReferenciaCli = caja(ventana, "txtReferenciaCli");
    c.txtTelefonoCli = caja(ventana, "txtTelefonoCli");
    c.txtMovilCli = caja(ventana, "txtMovilCli");
    c.txtEmailCli = caja(ventana, "txtEmailCli");
    return c;
}

ControlesDatosCliente ControlesDatosCliente::deCuenta(QWidget* ventana)
{
    // The reverse of deCliente: the six customer pointers stay null.
    ControlesDatosCliente c;
    c.txtEntidad = caja(ventana, "txtEntidad");
    c.txtOficina = caja(ventana, "txtOficina");
    c.txtDC = caja(ventana, "txtDC");
    c.txtNumCuenta = caja(ventana, "txtNumCuenta");
    return c;
}
