/*
 * Collects pointers to the labels, boxes, button and grid of one window into a plain struct, each
 * found by its object name and type through ControlesVentana::buscar, so the company logic can use
 * them without knowing the window's class.
 */
#include "ControlesCuentaEmpresa.h"

#include "ControlesVentana.h"
#include "fpSpread.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

ControlesCuentaEmpresa ControlesCuentaEmpresa::de(QWidget* ventana)
{
    constexpr const char* contrato = "ControlesCuentaEmpresa";
    using ControlesVentana::buscar;
    // Every pointer starts null, and the struct reaches the caller only after the last look-up has
    // returned; a failure on the way leaves no half-filled set behind.
    ControlesCuentaEmpresa c;
    c.lblIdOrdenante = buscar<QLabel>(ventana, contrato, "lblIdOrdenante", "QLabel");
    c.lblNombre = buscar<QLabel>(ventana, contrato, "lblNombre", "QLabel");
    c.ChkImportado = buscar<QCheckBox>(ventana, contrato, "ChkImportado", "QCheckBox");
    c.txtIBAN = buscar<QLineEdit>(ventana, contrato, "txtIBAN", "QLineEdit");
    c.txtEntidad = buscar<QLineEdit>(ventana, contrato, "txtEntidad", "QLineEdit");
    c.txtOficina = buscar<QLineEdit>(ventana, contrato, "txtOficina", "QLineEdit");
    c.txtDC = buscar<QLineEdit>(ventana, contrato, "txtDC", "QLineEdit");
    c.txtCuenta = buscar<QLineEdit>(ventana, contrato, "txtCuenta", "QLineEdit");
    c.txtalias = buscar<QLineEdit>(ventana, contrato, "txtalias", "QLineEdit");
    c.txtDescCta = buscar<QLineEdit>(ventana, contrato, "txtDescCta", "QLineEdit");
    // Held as the base class QAbstractButton, since the logic does not depend on the kind of
    // button.
    c.cmdAltaCuentas = buscar<QAbstractButton>(ventana, contrato, "cmdAltaCuentas", "QAbstractButton");
    c.sprCuenta = buscar<fpSpread>(ventana, contrato, "sprCuenta", "fpSpread");
    return c;
}
