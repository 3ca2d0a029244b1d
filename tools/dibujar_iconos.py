#!/usr/bin/env python3
"""Draws the program's small pictures (16 x 16 PNG) into src/resources/imagenes.

Plain shapes only, computed pixel by pixel with 4x supersampling, so the
pictures need nothing but the standard library to be made again.
"""
import math
import os
import struct
import sys
import zlib

N = 16
SS = 4


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(shapes):
    """shapes: list of (inside(x, y) -> bool, (r, g, b)), later ones on top."""
    out = []
    for py in range(N):
        row = []
        for px in range(N):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    col = None
                    for inside, rgb in shapes:
                        if inside(x, y):
                            col = rgb
                    if col:
                        acc[0] += col[0]; acc[1] += col[1]; acc[2] += col[2]; acc[3] += 255
            n = SS * SS
            a = acc[3] / n
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                k = acc[3] / 255
                row.append((round(acc[0] / k), round(acc[1] / k), round(acc[2] / k), round(a)))
        out.append(row)
    return out


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x0, y0, x1, y1, w):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    return inside


WHITE = (255, 255, 255)
DARK = (60, 60, 60)
GREEN = (46, 160, 67)
RED = (200, 40, 40)
GREY = (150, 150, 150)
AMBER = (230, 150, 20)
BLUE = (40, 100, 190)
YELLOW = (240, 200, 60)

check = [segment(4.5, 8.5, 7, 11, 2), segment(7, 11, 11.5, 5.5, 2)]
bang = [rect(7, 3.5, 9, 9.5), rect(7, 11, 9, 13)]

PICTURES = {
    # Remittances: sent (ticked envelope), pending (clock).
    "remesa_enviada.png": [(rect(1.5, 3.5, 14.5, 12.5), BLUE), (rect(2.5, 4.5, 13.5, 11.5), WHITE),
                           (segment(2.5, 4.5, 8, 8.5, 1.2), BLUE), (segment(8, 8.5, 13.5, 4.5, 1.2), BLUE),
                           (circle(12, 12, 3.6), GREEN), (segment(10.3, 12, 11.6, 13.3, 1.2), WHITE),
                           (segment(11.6, 13.3, 13.8, 10.6, 1.2), WHITE)],
    "remesa_pendiente.png": [(circle(8, 8, 7), AMBER), (circle(8, 8, 5.6), WHITE),
                             (segment(8, 8, 8, 4, 1.5), DARK), (segment(8, 8, 11, 9.5, 1.5), DARK)],
    # Documents: valid, deactivated, with incidences, account shared by several customers.
    "doc_valido.png": [(circle(8, 8, 7), GREEN)] + [(s, WHITE) for s in check],
    "doc_desactivado.png": [(circle(8, 8, 7), GREY), (rect(4, 7, 12, 9), WHITE)],
    "doc_incidencias.png": [(circle(8, 8, 7), RED)] + [(s, WHITE) for s in bang],
    "doc_cuenta_compartida.png": [(circle(5.5, 8, 4.5), AMBER), (circle(10.5, 8, 4.5), BLUE),
                                  (ring(10.5, 8, 4.5, 1), WHITE)],
    # Tree: a remittance (sheet) and a root or branch (folder).
    "nodo_remesa.png": [(rect(3, 1.5, 13, 14.5), DARK), (rect(4, 2.5, 12, 13.5), WHITE),
                        (rect(5.5, 5, 10.5, 6), BLUE), (rect(5.5, 8, 10.5, 9), BLUE), (rect(5.5, 11, 9, 12), BLUE)],
    "nodo_rama.png": [(rect(1, 3, 7, 5), AMBER), (rect(1, 4.5, 15, 13.5), AMBER), (rect(2, 6, 14, 12.5), YELLOW)],
    # Users: inactive and active.
    "usuario_inactivo.png": [(circle(8, 5, 3), GREY), (lambda x, y: y >= 9 and (x - 8) ** 2 / 36 + (y - 15) ** 2 / 36 <= 1, GREY)],
    "usuario_activo.png": [(circle(8, 5, 3), GREEN), (lambda x, y: y >= 9 and (x - 8) ** 2 / 36 + (y - 15) ** 2 / 36 <= 1, GREEN)],
    # Reader light: ready, no reader, error.
    "lector_listo.png": [(circle(8, 8, 6), DARK), (circle(8, 8, 5), GREEN), (circle(6.5, 6.5, 1.5), WHITE)],
    "lector_ausente.png": [(circle(8, 8, 6), DARK), (circle(8, 8, 5), GREY)],
    "lector_error.png": [(circle(8, 8, 6), DARK), (circle(8, 8, 5), RED), (circle(6.5, 6.5, 1.5), WHITE)],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "resources", "imagenes")
    os.makedirs(out, exist_ok=True)
    for name, shapes in PICTURES.items():
        png(os.path.join(out, name), render(shapes))


if __name__ == "__main__":
    main()
