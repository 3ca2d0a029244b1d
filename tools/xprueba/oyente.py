#!/usr/bin/env python3
"""A client listening on the accessibility bus, as a screen reader or an
on-screen keyboard does, for the X check: it registers for window events and
writes the file named by its argument once it listens."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def al_evento(evento):
    pass


oyente = Atspi.EventListener.new(al_evento)
for tipo in ("window:activate", "window:deactivate", "window:create"):
    oyente.register(tipo)
with open(sys.argv[1], "w") as listo:
    listo.write("escucha\n")
Atspi.event_main()
