/*
 * Swallows both the press and the release of the space key on the push buttons a window holds when
 * instalar() runs; buttons added later are not covered.
 */
#include "FiltroEspacioBotones.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

void FiltroEspacioBotones::instalar(QWidget* ventana)
{
    auto* filtro = new FiltroEspacioBotones(ventana);
    for (QPushButton* b : ventana->findChildren<QPushButton*>())
        b->installEventFilter(filtro);
}

bool FiltroEspacioBotones::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
