#pragma once

#include "DialogosQt.h"
#include "EntradaX.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace CajaDelPrograma {

/// The box `s` as the program shows it (DialogosQt), raised while the clerk
/// still holds `tecla`: once it holds the keyboard, X repeats the key to it
/// (a release and a press of one time stamp). True when the box stays up
/// through the repeat and then takes his next press of Return.
inline bool sigueTrasRepeticion(const MsgBox::Shown& s, Qt::Key tecla, const QString& texto)
{
    bool sigue = false;
    bool contestada = false;
    QTimer::singleShot(0, qApp, [&] {
        const QPointer<QWidget> caja = QApplication::activeModalWidget();
        if (!caja)
            return;
        caja->activateWindow();
        QApplication::processEvents();
        // The program's clock goes on with X's: the box has the keyboard
        // once its moment is over.
        Reloj::avanzar(660);
        OrigenTeclas::revisar();
        QApplication::processEvents();
        const ulong instante = EntradaX::reloj() += 660;
        EntradaX::tecla(QEvent::KeyRelease, tecla, Qt::NoModifier, texto, false, instante);
        EntradaX::tecla(QEvent::KeyPress, tecla, Qt::NoModifier, texto, false, instante);
        QApplication::processEvents();
        sigue = caja && caja->isVisible();
        if (sigue) {
            EntradaX::tecla(QEvent::KeyRelease, tecla, Qt::NoModifier, texto, false, EntradaX::reloj() += 40);
            Reloj::avanzar(40);
            EntradaX::pulsar(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            contestada = !caja || !caja->isVisible();
        }
        // Never left up: the test goes on whatever the box did.
        if (auto* dialogo = qobject_cast<QDialog*>(caja.data()); dialogo && dialogo->isVisible())
            dialogo->reject();
    });
    DialogosQt().mensaje(s.text, s.style, s.title, QApplication::activeWindow());
    return sigue && contestada;
}

} // namespace CajaDelPrograma
