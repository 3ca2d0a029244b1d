#pragma once

#include "EntradaX.h"
#include "TecladoX.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <utility>

#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define ZVI_XCB 1
#endif

/// Qt's accessibility layer as a listening screen reader has it on: it takes
/// each key the window system delivers to a window and, once the listener
/// answers, delivers a copy of it (no time stamp, not spontaneous) to the
/// window that had it. Made after the program's filters, it filters the
/// application's events before them, as the layer does.
class CapaAccesible : public QObject {
public:
    CapaAccesible() { qApp->installEventFilter(this); }
    ~CapaAccesible() override { olvidar(); }

    /// Keys whose answer has not come.
    qsizetype esperando() const { return m_copias.size(); }

    /// The listener answers the first key it has: its copy goes, and the
    /// event loop turns, as between two answers of the bus.
    void responderUna()
    {
        if (m_copias.isEmpty())
            return;
        auto [ventana, copia] = m_copias.takeFirst();
        if (ventana)
            QCoreApplication::postEvent(ventana, copia);
        else
            delete copia;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    /// The listener answers every key it has, one after another.
    void responder()
    {
        while (!m_copias.isEmpty())
            responderUna();
    }
    /// The listener keeps every key it has: no copy comes.
    void olvidar()
    {
        for (auto& [ventana, copia] : std::exchange(m_copias, {}))
            delete copia;
    }

protected:
    bool eventFilter(QObject* receptor, QEvent* evento) override
    {
        if (!evento->spontaneous()
            || (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease))
            return false;
        const auto* e = static_cast<const QKeyEvent*>(evento);
        m_copias.append({QPointer<QObject>(receptor),
                         new QKeyEvent(e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                                       e->nativeVirtualKey(), e->nativeModifiers(), e->text(), e->isAutoRepeat(),
                                       ushort(e->count()))});
        return true;
    }

private:
    QList<std::pair<QPointer<QObject>, QKeyEvent*>> m_copias;
};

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
#ifdef ZVI_XCB
    xcb_key_press_event_t x{};
    x.response_type = pulsa ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    x.detail = xcb_keycode_t(codigo(tecla));
    x.time = xcb_timestamp_t(instante);
    qintptr resultado = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &x,
                                                            &resultado);
#endif
    QWindowSystemInterface::handleExtendedKeyEvent(
        ventana, instante, pulsa ? QEvent::KeyPress : QEvent::KeyRelease, tecla, modificadores, codigo(tecla), 0, 0,
        texto);
}

inline void tecla(bool pulsa, int tecla, const QString& texto, QWindow* ventana = nullptr,
                  Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    if (!ventana)
        ventana = EntradaX::ventanaConTeclado();
    if (!ventana)
        return;
    const ulong instante = EntradaX::reloj() += TecladoX::kPasoMs;
#ifdef ZVI_XCB
    xcb_key_press_event_t x{};
    x.response_type = pulsa ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    x.detail = xcb_keycode_t(codigo(tecla));
    x.time = xcb_timestamp_t(instante);
    qintptr resultado = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &x,
                                                            &resultado);
#endif
    QWindowSystemInterface::handleExtendedKeyEvent(ventana, instante, pulsa ? QEvent::KeyPress : QEvent::KeyRelease,
                                                   tecla, modificadores, codigo(tecla), 0, 0, texto);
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
