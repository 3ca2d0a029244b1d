/*
 * Gives a window's key to the shared Esc handler under the failure guard, unless a control inside
 * it holds the focus without key preview; either way the answer is whether the key was Esc.
 */
#include "TeclasVentana.h"

#include "AyudasVentana.h"
#include "CodigosTecla.h"
#include "Ventanas.h"

#include <QKeyEvent>
#include <QWidget>

namespace TeclasVentana {

bool teclaVentana(QWidget* ventana, QKeyEvent* evento, bool vistaPrevia)
{
    const int codigo = CodigosTecla::codigoTecla(evento);
    const bool esc = codigo == CodigosTecla::vbKeyEscape;
    const QWidget* foco = ventana->focusWidget();
    if (!vistaPrevia && foco && foco != ventana)
        return esc;
    Ventanas::ejecutar(ventana, [&] { Globals::TeclaEscape(codigo, ventana); });
    return esc;
}

} // namespace TeclasVentana
