/*
 * Opens the main window as a frmZVI and unloads it through a plain QWidget pointer.
 */
#include "VentanaPrincipal.h"

#include "frmZVI.h"

namespace VentanaPrincipal {

QWidget* Mostrar(const QString& strUser)
{
    return frmZVI::Abrir(strUser);
}

void Descargar(QWidget* principal)
{
    // Another kind of window gets an ordinary close(), which its closeEvent may refuse; null does
    // nothing.
    if (auto* w = dynamic_cast<frmZVI*>(principal))
        w->Descargar();
    else if (principal)
        principal->close();
}

} // namespace VentanaPrincipal
