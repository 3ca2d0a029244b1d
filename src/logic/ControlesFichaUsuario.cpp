/*
 * Collects the user form's controls into one struct of typed pointers. Each lookup goes through
 * ControlesVentana with the contract name kContrato, so a failure tells which view was being
 * filled.
 */
#include "ControlesFichaUsuario.h"

#include "ControlesVentana.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {
constexpr const char* kContrato = "ControlesFichaUsuario";
}

ControlesFichaUsuario ControlesFichaUsuario::de(QWidget* ventana)
{
    using ControlesVentana::buscar;
    ControlesFichaUsuario c;
    // The first control that is missing throws, so a returned struct holds no null pointer. The
    // controls belong to the window, so the pointers must not be used after it is destroyed.
    c.txtUsuario = buscar<QLineEdit>(ventana, kContrato, "txtUsuario", "QLineEdit");
    c.txtPassword = buscar<QLineEdit>(ventana, kContrato, "txtPassword", "QLineEdit");
    c.txtConfirmar = buscar<QLineEdit>(ventana, kContrato, "txtConfirmar", "QLineEdit");
    c.txtDescripcion = buscar<QLineEdit>(ventana, kContrato, "txtDescripcion", "QLineEdit");
    c.chkActivo = buscar<QCheckBox>(ventana, kContrato, "chkActivo", "QCheckBox");
    c.chkAdministra = buscar<QCheckBox>(ventana, kContrato, "chkAdministra", "QCheckBox");
    return c;
}

int ControlesFichaUsuario::mlngUsuario(QWidget* ventana)
{
    return ControlesVentana::propiedadEntera(ventana, kContrato, "mlngUsuario");
}
