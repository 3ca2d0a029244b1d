/*
 * Copies key events and delivers them synchronously, tells typed characters from commands, and
 * finds the modal windows that stand in a key's way.
 */
#include "TeclaTomada.h"

#include "Teclas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWindow>

namespace OrigenTeclas {

CopiaTecla::CopiaTecla(const QKeyEvent& e, bool repeticion)
    : QKeyEvent(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(), e.nativeModifiers(),
                e.text(), repeticion, ushort(e.count()))
{
    setTimestamp(e.timestamp());
}

bool entregarCopia(QObject* receptor, const QKeyEvent& e)
{
    CopiaTecla copia(e);
    // The previous value is put back after the send, so a copy delivered inside another leaves the
    // outer one current again.
    const QEvent* anterior = Teclas::copiaEnEntrega(&copia);
    QCoreApplication::sendEvent(receptor, &copia);
    Teclas::copiaEnEntrega(anterior);
    return copia.isAccepted();
}

bool deCaracter(const QKeyEvent& e)
{
    // Return's text is a control character, so it fails; Shift+A passes, Ctrl+A does not.
    const QString texto = e.text();
    return !texto.isEmpty() && texto.front().isPrint()
           && !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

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
    // A window whose transient parents lead to the modal one is not blocked; a null window is.
    for (const QWindow* w = ventana; w; w = w->transientParent())
        if (w == modal->windowHandle())
            return false;
    return true;
}

} // namespace OrigenTeclas
