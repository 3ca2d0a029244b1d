#!/usr/bin/env python3
"""Writes a simulated reader's script of N readable cheques, each with its
own number (8000001 on), for the X check."""
import sys

CUENTAS = [
    ("9163", "0001", "0123456789"),
    ("0049", "1500", "2710012345"),
    ("9163", "0020", "5566778899"),
    ("2038", "9999", "6000123456"),
]

n = int(sys.argv[1])
for i in range(n):
    entidad, oficina, cuenta = CUENTAS[i % len(CUENTAS)]
    importe = f"{100 + i},{i % 100:02d}"
    print(f"DATOS;Entidad={entidad};Oficina={oficina};Cuenta={cuenta};Importe={importe};"
          f"NumDoc={8000001 + i};TipoDoc=4200;FechaVto=")
