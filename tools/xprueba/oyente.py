#!/usr/bin/env python3
"""A client listening on the accessibility bus, as a screen reader or an
on-screen keyboard does, for the X check: it registers for window events and
writes the file named by its first argument once it listens.

With a second argument, a number of milliseconds, it also takes the keys as
a screen reader does: a keystroke listener registered synchronously (the
accessibility registry waits for its answer before the program gets the key
back), which answers each key, not consumed, after that many milliseconds;
with a third, a file, it adds a line to it for each key event it answered, so
that the check knows when the keys it typed have all gone back to the
program."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def al_evento(evento):
    pass


oyente = Atspi.EventListener.new(al_evento)
for tipo in ("window:activate", "window:deactivate", "window:create"):
    oyente.register(tipo)

teclas = None
if len(sys.argv) > 2:
    espera = int(sys.argv[2]) / 1000.0

    cuenta = sys.argv[3] if len(sys.argv) > 3 else None

    def al_pulsar(evento):
        time.sleep(espera)
        if cuenta:
            with open(cuenta, "a") as f:
                f.write("1\n")
        return False

    teclas = Atspi.DeviceListener.new(al_pulsar)
    tipos = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
    sincrono = Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME
    # The registry hands a listener only the keys of the modifiers it was
    # registered with: every combination, as a screen reader registers.
    for mascara in range(1 << 8):
        Atspi.register_keystroke_listener(teclas, None, mascara, tipos, sincrono)

with open(sys.argv[1], "w") as listo:
    listo.write("escucha\n")
Atspi.event_main()
