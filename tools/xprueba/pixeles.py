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


def cuenta():
    ancho, alto, rgb = leer()

    def blanco(x, y):
        return rgb(x, y) == (255, 255, 255)

    def cajas(y):
        # The white runs of a line: the boxes it crosses, left to right.
        runs, x0 = [], None
        for x in range(ancho):
            if blanco(x, y):
                x0 = x if x0 is None else x0
            elif x0 is not None:
                if x - x0 >= 25:
                    runs.append((x0, x - 1))
                x0 = None
        return runs

    def escrita(caja, y):
        # Characters are more than the one column of a text cursor.
        x0, x1 = caja
        columnas = {x for x in range(x0 + 2, x1 - 1) for yy in range(y - 5, y + 6)
                    if max(rgb(x, yy)) < 120}
        return "escrita" if len(columnas) >= 3 else "vacia"

    # Each box's first inner line is white from side to side; the
    # characters sit some lines below it.
    def cima(ys, cuantas):
        for y in ys:
            if cuantas(cajas(y)) and not cuantas(cajas(y - 1)):
                return y
        return None

    yc = cima(range(20, alto // 2), lambda c: len(c) == 5)
    if yc is None:
        return "sin cajas de cuenta"
    cuenta = cajas(yc)
    yd = cima(range(yc + 40, alto * 2 // 3), lambda c: len(c) >= 3 and c[0][0] > cuenta[0][0])
    if yd is None:
        return "sin caja de documento"
    yc, yd = yc + 8, yd + 8
    primera = cajas(yd - 8)[0]
    return " ".join(escrita(c, yc) for c in cuenta) + " " + escrita(primera, yd)


print({"filas": filas, "cuenta": cuenta}[sys.argv[1]]())
