/*
 * Looks up the seven line edits and the check box of a window by object name and hands them over
 * as one struct of plain pointers.
 */
#include "ControlesFichaEmpresa.h"

#include "ControlesVentana.h"

#include <QCheckBox>
#include <QLineEdit>

ControlesFichaEmpresa ControlesFichaEmpresa::de(QWidget* ventana)
{
    constexpr const char* contrato = "ControlesFichaEmpresa";
    using ControlesVentana::buscar;
    // The struct owns nothing and deletes nothing: its pointers are good only while the window's
    // controls exist, so it must not be kept beyond them.
    ControlesFichaEmpresa c;
    c.txtCIF = buscar<QLineEdit>(ventana, contrato, "txtCIF", "QLineEdit");
    c.txtNombre = buscar<QLineEdit>(ventana, contrato, "txtNombre", "QLineEdit");
    c.txtPlaza = buscar<QLineEdit>(ventana, contrato, "txtPlaza", "QLineEdit");
    c.txtLocalidad = buscar<QLineEdit>(ventana, contrato, "txtLocalidad", "QLineEdit");
    c.txtNumero = buscar<QLineEdit>(ventana, contrato, "txtNumero", "QLineEdit");
    c.txtRepresentante = buscar<QLineEdit>(ventana, contrato, "txtRepresentante", "QLineEdit");
    c.txtDomicilio = buscar<QLineEdit>(ventana, contrato, "txtDomicilio", "QLineEdit");
    c.ChkImportado = buscar<QCheckBox>(ventana, contrato, "ChkImportado", "QCheckBox");
    return c;
}
