#include "TeclaTomada.h"

#include <QApplication>
#include <QWindow>

namespace OrigenTeclas {

QList<QPointer<QWidget>> cajasAbiertas()
{
    QList<QPointer<QWidget>> cajas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isModal() && w->isVisible())
            cajas.append(w);
    return cajas;
}

bool bloqueada(const QWindow* ventana)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWindow* w = ventana; w; w = w->transientParent())
        if (w == modal->windowHandle())
            return false;
    return true;
}

} // namespace OrigenTeclas
