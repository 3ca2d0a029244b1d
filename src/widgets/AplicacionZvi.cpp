#include "AplicacionZvi.h"

#include "ManejoFallos.h"
#include "OrigenTeclas.h"
#include "TeclasSostenidas.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
/// Alt with a letter or a digit on its way to a box: no enabled control
/// took it as its shortcut (a disabled Aceptar's Alt+A), or it waits to be
/// judged as one. The box would type the letter.
bool altSinAtajo(const QObject* receptor, const QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<const QKeyEvent*>(evento);
    const Qt::KeyboardModifiers mods = tecla->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QString texto = tecla->text();
    if (texto.size() != 1 || texto.at(0).unicode() > 0x7f || !texto.at(0).isLetterOrNumber())
        return false;
    // A list hands the key on to its own box, or picks an item by it.
    return qobject_cast<const QLineEdit*>(receptor) || qobject_cast<const QAbstractSpinBox*>(receptor)
           || qobject_cast<const QTextEdit*>(receptor) || qobject_cast<const QPlainTextEdit*>(receptor)
           || qobject_cast<const QComboBox*>(receptor);
}
} // namespace

AplicacionZvi::AplicacionZvi(int& argc, char** argv)
    : QApplication(argc, argv)
{
    ManejoFallos::fijarAntesDelAviso([] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    OrigenTeclas::seguir();
    // A key held is known from the first one the window system sends.
    TeclasSostenidas::seguir();
}

AplicacionZvi::~AplicacionZvi()
{
    ManejoFallos::fijarAntesDelAviso({});
}

bool AplicacionZvi::notify(QObject* receptor, QEvent* evento)
{
    try {
        const OrigenTeclas::Entrega entrega(receptor, evento);
        if (entrega.atendida())
            return true;
        if (altSinAtajo(receptor, evento)) {
            // Everything sees the key as it is but its character, which
            // nothing types.
            const auto* t = static_cast<const QKeyEvent*>(evento);
            QKeyEvent sinTexto(t->type(), t->key(), t->modifiers(), t->nativeScanCode(), t->nativeVirtualKey(),
                               t->nativeModifiers(), QString(), t->isAutoRepeat(), t->count(), t->device());
            sinTexto.setTimestamp(t->timestamp());
            sinTexto.setAccepted(t->isAccepted());
            const bool hecho = QApplication::notify(receptor, &sinTexto);
            evento->setAccepted(sinTexto.isAccepted());
            return hecho;
        }
        return QApplication::notify(receptor, evento);
    } catch (...) {
        ManejoFallos::tratarActual();
        return false;
    }
}
