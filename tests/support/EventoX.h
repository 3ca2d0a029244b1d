#pragma once

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QtGlobal>

#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define ZVI_XCB 1
#endif

/// X's own key events, as the program reads them from its connection to the
/// server before Qt hands them over: what follows the window system's keys
/// sees them first. Without the X headers there is none.
namespace EventoX {

inline void tecla(bool pulsa, quint32 codigo, quint32 instante)
{
#ifdef ZVI_XCB
    xcb_key_press_event_t x{};
    x.response_type = pulsa ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    x.detail = xcb_keycode_t(codigo);
    x.time = xcb_timestamp_t(instante);
    qintptr resultado = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &x,
                                                            &resultado);
#else
    Q_UNUSED(pulsa);
    Q_UNUSED(codigo);
    Q_UNUSED(instante);
#endif
}

} // namespace EventoX
