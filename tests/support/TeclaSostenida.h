#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

/// A key held down as an X server delivers it through Qt: its press, then
/// for each repeat a release and a press with one time stamp between them,
/// then the release when the clerk lets the key go, later. Qt marks a
/// repeat's pair as such only when the press is already in its queue as it
/// reads the release, so most pairs come unmarked: here one pair in three is
/// marked. Each event goes to the widget that has the focus as it arrives,
/// as the display server's do; `entre` runs after each repeat's press with
/// its number (1 on), where the window runs what it queued or something else
/// happens while the key is down.
inline void mantenerTeclaComoX(char c, int repeticiones, const std::function<void(int)>& entre = {})
{
    const int tecla = QTest::asciiToKey(c);
    const QString texto{QLatin1Char(c)};
    const auto enviar = [&](QEvent::Type tipo, bool marcada, quint64 instante) {
        QWidget* destino = QApplication::focusWidget();
        if (!destino)
            return;
        QKeyEvent e(tipo, tecla, Qt::NoModifier, texto, marcada);
        e.setTimestamp(instante);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(destino, &e);
    };
    quint64 instante = 500000;
    enviar(QEvent::KeyPress, false, instante);
    instante += 660;
    for (int i = 1; i <= repeticiones; ++i, instante += 40) {
        const bool marcada = i % 3 == 0;
        enviar(QEvent::KeyRelease, marcada, instante);
        enviar(QEvent::KeyPress, marcada, instante);
        if (entre)
            entre(i);
    }
    enviar(QEvent::KeyRelease, false, instante + 7);
}
