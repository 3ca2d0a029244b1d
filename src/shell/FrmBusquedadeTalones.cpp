/*
 * Adds to the shared search dialog an account field that takes digits only: while it is chosen,
 * campoCambiado() changes the label and eventFilter() drops other characters typed into the text
 * box.
 */
#include "FrmBusquedadeTalones.h"

#include "CodigosTecla.h"
#include "FiltrosTeclado.h"
#include "TablaTextos.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

FrmBusquedadeTalones::FrmBusquedadeTalones(fpSpread* sprTalones, EstadoBusqueda& estado, QWidget* parent)
    : DialogoBusqueda(QStringLiteral("FrmBusquedadeTalones"), QStringLiteral("Buscador de Talones"), 36,
                      {{LoadResString(10038), 2},
                       {LoadResString(10609), 5},
                       {LoadResString(10590), 4},
                       {QStringLiteral("Cuenta"), kColCuenta}},
                      4, sprTalones, estado, parent)
{
    txtBuscar->installEventFilter(this);
}

void FrmBusquedadeTalones::campoCambiado()
{
    lblTexto->setText(COL_ELEGIDA == kColCuenta ? QStringLiteral("Texto a buscar (solo números)")
                                                : QStringLiteral("Texto a buscar"));
}

bool FrmBusquedadeTalones::eventFilter(QObject* watched, QEvent* event)
{
    // The chosen field is tested at each key press, so the filter can stay installed when the
    // field changes.
    if (watched != txtBuscar || event->type() != QEvent::KeyPress || COL_ELEGIDA != kColCuenta)
        return DialogoBusqueda::eventFilter(watched, event);
    const int caracter = CodigosTecla::codigoCaracter(static_cast<QKeyEvent*>(event));
    // The account field takes digits and Backspace; Enter still searches.
    if (caracter == 0 || caracter == CodigosTecla::vbKeyReturn || caracter == CodigosTecla::vbKeyEscape)
        return false;
    // True swallows the key: "7" (55) lies between "0" (48) and "9" (57) and passes, while "a"
    // (97) is dropped.
    return caracter != CodigosTecla::vbKeyBack && (caracter < '0' || caracter > '9');
}

void FrmBusquedadeTalones::encontrado(qint32 fila)
{
    estado().lngRowSelOrd = fila;
}
