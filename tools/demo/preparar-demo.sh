#!/usr/bin/env bash
# Prepares a demo installation: registry file, INI file, folders, side files,
# the seed database and the simulated cheque reader with its demo script.
# Usage: preparar-demo.sh <build folder> <demo folder>
set -euo pipefail

BUILD="$1"
DEMO="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

mkdir -p "$DEMO"/{datos,Exportacion,Historico,Imagenes,Copias}
chmod 700 "$DEMO"

# Text files of the old platform: Windows-1252 with CRLF line ends.
to_ini() { sed 's/$/\r/' | iconv -f UTF-8 -t WINDOWS-1252; }

INI="$DEMO/ZVIngresos.ini"
if [ ! -f "$INI" ]; then
  sed -e "s#@DEMO@#$DEMO#g" "$HERE/ZVIngresos.ini.in" | to_ini > "$INI"
  chmod 600 "$INI"
fi
for f in FiltroCaracteres.txt TiposDocumento.txt CuentasValidas.txt; do
  [ -f "$DEMO/$f" ] || to_ini < "$HERE/$f" > "$DEMO/$f"
done
# An installation made before the own-bank prefix list existed gets it too.
sed -i "s#^Fichero Cuentas validas=\r\$#Fichero Cuentas validas=$DEMO/CuentasValidas.txt\r#" "$INI"

REG="$DEMO/registro.ini"
if [ ! -f "$REG" ]; then
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZVIngresosTesselanda]\r\nPathINI=%s\r\nUsuario=\r\nEmpresa=\r\nInactivityTimer=0\r\nLectora=Simulador\r\nExportaImagenes=0\r\n' "$INI" > "$REG"
  chmod 600 "$REG"
fi

# The seed database the program starts from, until the program has put it in
# place as its database (the INI's "BBDD").
BD="$(sed -n 's/^BBDD=//p' "$INI" | tr -d '\r' | head -n 1)"
SEMILLA="$DEMO/datos/inicio.mcr"
if [ ! -f "$BD" ] && [ -f "$BUILD/tools/inicio.mcr" ]; then
  cp -f "$BUILD/tools/inicio.mcr" "$SEMILLA"
  chmod 600 "$SEMILLA"
fi

# Demo data, made once through the data classes (the tool skips a database
# that has it already).
DATOS="$BUILD/tools/demo-datos/demo-datos"
if [ -f "$BD" ]; then DESTINO="$BD"; else DESTINO="$SEMILLA"; fi
if [ -x "$DATOS" ] && [ -f "$DESTINO" ]; then
  QT_QPA_PLATFORM=offscreen "$DATOS" --ini "$INI" "$DESTINO"
fi

# The simulated reader's own configuration names no image folder: it writes
# its images into the INI's "Ruta Imagenes", the demo's image folder.
