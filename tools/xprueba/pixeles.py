#!/usr/bin/env python3
"""Reads a window's picture (xwd on stdin) for the X check.

  filas   bulk capture's grid: "ultima" when the selected row is the last
          row drawn (no row of white cells below it), else what was seen."""
import struct
import sys


def leer():
    d = sys.stdin.buffer.read()
    h = struct.unpack(">25I", d[:100])
    ancho, alto, bpp, bpl, ncolores = h[4], h[5], h[11], h[12], h[19]
    px = d[h[0] + ncolores * 12:]
    paso = bpp // 8

    def rgb(x, y):
        o = y * bpl + x * paso
        return px[o + 2], px[o + 1], px[o]

    return ancho, alto, rgb


def seleccionado(c):
    r, g, b = c
    return b > 150 and b - r > 60


def filas():
    ancho, alto, rgb = leer()
    x = 130
    # The grid sits at the top of the window: the selected row is the band of
    # the highlight colour in the account column.
    ys = [y for y in range(20, alto // 2) if seleccionado(rgb(x, y))]
    if not ys:
        return "sin fila seleccionada"
    fin = max(ys)
    blancos = sum(1 for y in range(fin + 3, min(fin + 30, alto)) if rgb(x, y) == (255, 255, 255))
    return "ultima" if blancos < 5 else f"filas debajo de la seleccionada (y={fin})"


print({"filas": filas}[sys.argv[1]]())
