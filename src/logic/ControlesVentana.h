#pragma once

#include "Failure.h"

#include <QString>
#include <QVariant>
#include <QWidget>

/// Finding a window's named controls for the typed views of the logic
/// classes. A window that lacks a control of its contract is a programming
/// error: it fails at once, naming the contract and the control.
namespace ControlesVentana {

/// Failure 91 naming what is missing.
[[noreturn]] void faltaControl(const char* contrato, const char* nombre, const char* tipo);

/// The child of `ventana` named `nombre`, of type T (or derived from it).
template <typename T>
T* buscar(QWidget* ventana, const char* contrato, const char* nombre, const char* tipo)
{
    if (ventana == nullptr)
        faltaControl(contrato, "(ventana)", "QWidget");
    T* control = ventana->findChild<T*>(QString::fromLatin1(nombre));
    if (control == nullptr)
        faltaControl(contrato, nombre, tipo);
    return control;
}

/// A whole-number property of the window itself (a public field of the old
/// window), such as the id of the record being edited.
qint32 propiedadEntera(QWidget* ventana, const char* contrato, const char* nombre);

} // namespace ControlesVentana
