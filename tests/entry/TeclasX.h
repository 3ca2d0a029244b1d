#pragma once

#include "CapaAccesible.h"
#include "EntradaX.h"
#include "EventoX.h"
#include "TecladoX.h"

#include <QKeyEvent>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>

/// Keys as X sends them with their scan codes: the connection's event first
/// (what follows X's keys sees it), then Qt's event to the window that has
/// the keyboard, stamped with the display server's clock.
namespace TeclasX {

/// X's key code of a character or a key (a PC keyboard's).
inline quint32 codigo(int tecla)
{
    if (tecla == Qt::Key_0)
        return 19;
    if (tecla >= Qt::Key_1 && tecla <= Qt::Key_9)
        return quint32(10 + tecla - Qt::Key_1);
    switch (tecla) {
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Escape:
        return 9;
    case Qt::Key_Tab:
        return 23;
    default:
        return quint32(100 + (tecla & 0x7f));
    }
}

/// One key event queued among the window system's events, not handled yet:
/// what X sent before a change Qt has not read either.
inline void encolar(bool pulsa, int tecla, const QString& texto, QWindow* ventana,
                    Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    const ulong instante = EntradaX::reloj() += TecladoX::kPasoMs;
    EventoX::tecla(pulsa, codigo(tecla), quint32(instante));
    QWindowSystemInterface::handleExtendedKeyEvent(
        ventana, instante, pulsa ? QEvent::KeyPress : QEvent::KeyRelease, tecla, modificadores, codigo(tecla),
        EntradaX::simboloX(tecla, texto), 0, texto);
}

inline void tecla(bool pulsa, int tecla, const QString& texto, QWindow* ventana = nullptr,
                  Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    if (!ventana)
        ventana = EntradaX::ventanaConTeclado();
    if (!ventana)
        return;
    const ulong instante = EntradaX::reloj() += TecladoX::kPasoMs;
    EventoX::tecla(pulsa, codigo(tecla), quint32(instante));
    QWindowSystemInterface::handleExtendedKeyEvent(ventana, instante, pulsa ? QEvent::KeyPress : QEvent::KeyRelease,
                                                   tecla, modificadores, codigo(tecla), EntradaX::simboloX(tecla, texto),
                                                   0, texto);
    QWindowSystemInterface::flushWindowSystemEvents();
}

inline void pulsar(char c, QWindow* ventana = nullptr)
{
    tecla(true, QTest::asciiToKey(c), QString(QLatin1Char(c)), ventana);
}
inline void soltar(char c, QWindow* ventana = nullptr)
{
    tecla(false, QTest::asciiToKey(c), QString(QLatin1Char(c)), ventana);
}

/// A letter pressed with Alt held, as X sends it: Alt's own press first,
/// the letter's with Alt held, and Alt's release last.
inline void conAlt(char c)
{
    const QString texto{QLatin1Char(c)};
    tecla(true, Qt::Key_Alt, {});
    tecla(true, QTest::asciiToKey(c), texto, nullptr, Qt::AltModifier);
    tecla(false, QTest::asciiToKey(c), texto, nullptr, Qt::AltModifier);
    tecla(false, Qt::Key_Alt, {}, nullptr, Qt::AltModifier);
}

/// Each character of `texto` pressed and released (to `ventana`: the window
/// X gives them to; the one with the focus when null); `entre` runs after
/// each event (the listener answering as he types).
inline void escribir(const QString& texto, const std::function<void()>& entre = {}, QWindow* ventana = nullptr)
{
    for (const QChar c : texto) {
        pulsar(char(c.unicode()), ventana);
        if (entre)
            entre();
        soltar(char(c.unicode()), ventana);
        if (entre)
            entre();
    }
}

} // namespace TeclasX
