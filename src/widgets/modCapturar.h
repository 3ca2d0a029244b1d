#pragma once

#include <QtGlobal>

// The program's activity watch: while inactivity control is on, every mouse
// or key event of the program's windows sets the idle count back to 0 and
// notes activity (glngContadorInactividad, gblnActividad).

/// Handle of the installed watch; 0 while none is installed.
extern qint32 glngHookRaton;

namespace modCapturar {

/// Installs the watch when `minutos` is above 0. Installing again while one is
/// installed keeps that one (one watch at most).
void IniciarCaptura(void* instancia, const qint32& minutos);
/// Removes the watch when `minutos` is above 0; nothing when none is installed.
void FinalizarCaptura(void* instancia, const qint32& minutos);
/// What the watch does with one event: a code of 0 or more resets the idle
/// count and notes activity; a negative code changes nothing. Returns what
/// passing the event on gives (0).
qint32 RatonProc(qint32 codigo, qint32 wParam, qint32 lParam);
/// Whether a watch is installed now.
bool CapturaActiva();

} // namespace modCapturar
