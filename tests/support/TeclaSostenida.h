#pragma once

#include "EntradaX.h"

#include <QTest>

#include <functional>

/// A key held down as an X server delivers it through Qt: its press, then
/// for each repeat a release and a press with one time stamp between them,
/// then the release when the clerk lets the key go, later. Qt marks a
/// repeat's pair as such only when the press is already in its queue as it
/// reads the release, so most pairs come unmarked: here one pair in three is
/// marked. Each event goes through the window system to the window holding
/// the focus as it arrives, as the display server's do; `entre` runs after
/// each repeat's press with its number (1 on), where the window runs what it
/// queued or something else happens while the key is down.
inline void mantenerTeclaComoX(char c, int repeticiones, const std::function<void(int)>& entre = {})
{
    const int tecla = QTest::asciiToKey(c);
    const QString texto{QLatin1Char(c)};
    ulong& instante = EntradaX::reloj();
    EntradaX::tecla(QEvent::KeyPress, tecla, Qt::NoModifier, texto, false, instante += 100);
    instante += 660;
    for (int i = 1; i <= repeticiones; ++i, instante += 40) {
        const bool marcada = i % 3 == 0;
        EntradaX::tecla(QEvent::KeyRelease, tecla, Qt::NoModifier, texto, marcada, instante);
        EntradaX::tecla(QEvent::KeyPress, tecla, Qt::NoModifier, texto, marcada, instante);
        if (entre)
            entre(i);
    }
    EntradaX::tecla(QEvent::KeyRelease, tecla, Qt::NoModifier, texto, false, instante + 7);
}
