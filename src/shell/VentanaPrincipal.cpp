#include "VentanaPrincipal.h"

#include "VentanaEmpresa.h"

namespace VentanaPrincipal {

QWidget* Mostrar(const QString& strUser)
{
    auto* ventana = new VentanaEmpresa(strUser);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->show();
    return ventana;
}

void Descargar(QWidget* principal)
{
    if (auto* v = dynamic_cast<VentanaEmpresa*>(principal))
        v->Descargar();
    else if (principal)
        principal->close();
}

} // namespace VentanaPrincipal
