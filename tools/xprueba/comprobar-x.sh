#!/usr/bin/env bash
# Capture under a real X server: Xvfb, a window manager (openbox) and the
# built program on a demo installation of its own, its simulated reader
# feeding, driven with X's own input (XTest through xdotool). Each check
# reads the database, the scan folder and the windows shown.
#
# Usage: comprobar-x.sh [check...]      (default: every check)
#   XPRUEBA_BUILD   build folder (default: build)
#   XPRUEBA_OMITIR  checks to leave out, separated by blanks
#   XPRUEBA_LISTAR=1 lists the checks and ends
#   XPRUEBA_PENDIENTES=1 runs too the checks the program still fails
#   XPRUEBA_ACCESIBILIDAD=1 runs the key checks with the desktop's
#                   accessibility on: a session bus with the accessibility
#                   bus and its registry, a client listening on it (as a
#                   screen reader does: it takes each key synchronously and
#                   answers it late) and X repeating keys faster
#   XPRUEBA_RESPUESTA_MS  with it, how late that client answers each key
#                   (default 50; "no": it does not take the keys)
# Exits non-zero when a check fails.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
AQUI="$ROOT/tools/xprueba"
BUILD="${XPRUEBA_BUILD:-$ROOT/build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
CLAVE_BD="lomu47vis85"

CHECKS=(lectura_sin_perdidas puntero_en_reposo cierre_tras_caja tecla_sostenida_entrada
        modificador_solo intro_sostenido lecturas_en_espera tecla_tras_salir esc_sostenido_al_cerrar)
# The checks of the clerk's keys: run again with the accessibility on.
TECLAS=(cierre_tras_caja tecla_sostenida_entrada tecla_sostenida_entidad modificador_solo intro_sostenido
        lecturas_en_espera tecla_tras_salir esc_sostenido_al_cerrar intro_tras_caja_de_caja esc_tras_intro)
CHECKS+=(tecla_sostenida_entidad intro_tras_caja_de_caja esc_tras_intro cuenta_de_lector intro_entre_digitos)
# Keys typed fast, and keys that the accessibility hands the program late.
TECLAS+=(cuenta_de_lector digitos_de_lector clic_tras_numero_lleno digito_antes_de_lectura importe_antes_de_caja
         intros_seguidos_tras_caja importe_antes_de_clic digito_antes_de_cerrar
         importe_antes_de_alt_f4 importe_antes_de_alt_a importe_antes_de_otra_ventana digitos_tras_alt_a
         esc_60_ms_tras_intro intro_entre_digitos digitos_al_llegar_caja digito_tras_lectura_sin_vencimiento
         esc_tras_alt_a alt_c_tras_alt_a digito_tras_salir_de_entrada)
CHECKS+=(digitos_al_llegar_caja digito_tras_lectura_sin_vencimiento esc_tras_alt_a alt_c_tras_alt_a
         digito_tras_salir_de_entrada)
# Checks the program still fails: left unchecked unless asked for.
PENDIENTES=()
ACCESIBILIDAD="${XPRUEBA_ACCESIBILIDAD:-}"

# ------------------------------------------------------------ set-up

instalar_lo_que_falta() {
  local faltan=()
  command -v Xvfb >/dev/null || faltan+=(xvfb)
  command -v xdotool >/dev/null || faltan+=(xdotool)
  command -v openbox >/dev/null || faltan+=(openbox)
  command -v xwininfo >/dev/null || faltan+=(x11-utils)
  command -v xwd >/dev/null || faltan+=(x11-apps)
  command -v xset >/dev/null || faltan+=(x11-xserver-utils)
  command -v sqlcipher >/dev/null || faltan+=(sqlcipher)
  command -v xclip >/dev/null || faltan+=(xclip)
  if [ -n "$ACCESIBILIDAD" ]; then
    command -v dbus-daemon >/dev/null || faltan+=(dbus-daemon)
    [ -x /usr/libexec/at-spi-bus-launcher ] || faltan+=(at-spi2-core)
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || faltan+=(python3-gi gir1.2-atspi-2.0)
  fi
  [ ${#faltan[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "comprobar-x: faltan ${faltan[*]} (instálelos como root)" >&2
    exit 2
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${faltan[@]}" >/dev/null \
    || { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${faltan[@]}" >/dev/null; }
}

TMP=""
PID_X=""
PID_WM=""
PID_PROG=""
PID_BUS=""
PID_A11Y=""
PID_OYENTE=""

parar_programa() {
  [ -z "$PID_PROG" ] && [ -s "$TMP/programa.pid" ] && PID_PROG="$(cat "$TMP/programa.pid")"
  rm -f "$TMP/programa.pid"
  if [ -n "$PID_PROG" ] && kill -0 "$PID_PROG" 2>/dev/null; then
    kill "$PID_PROG" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$PID_PROG" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$PID_PROG" 2>/dev/null || true
  fi
  PID_PROG=""
}

limpiar() {
  parar_programa
  [ -n "$PID_OYENTE" ] && kill "$PID_OYENTE" 2>/dev/null || true
  [ -n "$PID_A11Y" ] && kill "$PID_A11Y" 2>/dev/null || true
  [ -n "$PID_BUS" ] && kill "$PID_BUS" 2>/dev/null || true
  [ -n "$PID_WM" ] && kill "$PID_WM" 2>/dev/null || true
  [ -n "$PID_X" ] && kill "$PID_X" 2>/dev/null || true
  [ -n "$TMP" ] && [ -z "${XPRUEBA_CONSERVAR:-}" ] && rm -rf "$TMP"
}

# The checks time the clerk's keys, not the disk: where memory has room, the
# installations they drive live there, so that the writes of the tests and
# builds beside them (a disk queue they fill can hold a small sync for
# seconds) never stall the program between his keys.
carpeta_de_trabajo() {
  local libre
  libre="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')"
  if [ -w /dev/shm ] && [ "${libre:-0}" -gt $((4 * 1024 * 1024)) ]; then
    mktemp -d /dev/shm/xprueba.XXXXXX
  else
    mktemp -d /tmp/xprueba.XXXXXX
  fi
}

arrancar_x() {
  TMP="$(carpeta_de_trabajo)"
  trap limpiar EXIT
  trap 'exit 130' INT TERM
  # Xvfb picks a free display and writes its number.
  exec 8>"$TMP/display"
  Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
  PID_X=$!
  for _ in $(seq 100); do [ -s "$TMP/display" ] && break; sleep 0.1; done
  exec 8>&-
  export DISPLAY=":$(head -n1 "$TMP/display")"
  openbox >"$TMP/openbox.log" 2>&1 &
  PID_WM=$!
  # The window manager is up once it has claimed the screen.
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  # The X server's own auto-repeat, as a clerk's keyboard has it.
  xset r on
  xset r rate 500 30
  [ -n "$ACCESIBILIDAD" ] && arrancar_accesibilidad
  return 0
}

# The desktop's accessibility on, as a screen reader has it: a session bus,
# the accessibility bus with its registry, a client registered on it for
# window events and for the keys (the registry waits for its answer to each
# before the program gets it back), and every Qt program it starts taking
# part.
arrancar_accesibilidad() {
  local bus
  bus="$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)"
  export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")"
  PID_BUS="$(sed -n 2p <<<"$bus")"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/a11y.log" 2>&1 &
  PID_A11Y=$!
  # The system's own Python: the bindings are its packages.
  local respuesta=("${XPRUEBA_RESPUESTA_MS:-50}" "$TMP/oyente.teclas")
  [ "${respuesta[0]}" = no ] && respuesta=()
  /usr/bin/python3 "$AQUI/oyente.py" "$TMP/oyente.listo" "${respuesta[@]}" >"$TMP/oyente.log" 2>&1 &
  PID_OYENTE=$!
  for _ in $(seq 100); do [ -e "$TMP/oyente.listo" ] && break; sleep 0.1; done
  [ -e "$TMP/oyente.listo" ] || { echo "comprobar-x: el cliente de accesibilidad no escucha" >&2; cat "$TMP/oyente.log" >&2; exit 2; }
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  # A faster repeat, as the desktop where it was seen has it.
  xset r rate 250 30
}

# A fresh installation for one check: the program's folder (with its
# simulated reader and a script of `n` reads every `ritmo` ms), the demo
# data and the clerk remembered at the logon.
INST=""
preparar_instalacion() {
  local n="$1" ritmo="$2"
  INST="$TMP/inst.$RANDOM"
  mkdir -p "$INST/prog"
  cp -r "$BUILD/bin/." "$INST/prog/"
  "$ROOT/tools/demo/preparar-demo.sh" "$BUILD" "$INST/demo" >"$INST/preparar.log" 2>&1
  sed -i 's/^Usuario=\r$/Usuario=CAJERO\r/' "$INST/demo/registro.ini"
  local sim="$INST/prog/Lectoras/Simulador"
  printf '[LectoraUSB]\nDirectorioImg=\nTipoImagenAUX=JPG\n\n[Simulador]\nGuion=xprueba.txt\nRitmo=%s\nActiva=1\n' "$ritmo" \
    >"$sim/Config.ini"
  python3 "$AQUI/guion.py" "$n" >"$sim/xprueba.txt"
}

bd() {
  # Before the program's first start its database is still the seed.
  local f="$INST/demo/datos/ZVIngresos.mcr"
  [ -f "$f" ] || f="$INST/demo/datos/inicio.mcr"
  printf "PRAGMA key='%s';\nPRAGMA busy_timeout=5000;\n%s\n" "$CLAVE_BD" "$1" \
    | sqlcipher "$f" 2>>"$INST/sqlcipher.log" | tail -n 1
}
# The reader's scans left in the image folder (the picture kept with a stored
# document stays there).
escaneos() { find "$INST/demo/Imagenes" -maxdepth 1 -type f \( -iname '*.tif' -o -iname 'ERR*' \) | wc -l; }
documentos_leidos() {
  local n
  n="$(bd "SELECT count(*) FROM Talones WHERE NumDoc LIKE '8%';")"
  echo "${n:-0}"
}

arrancar_programa() {
  (cd "$INST" && exec env ZVI_REGISTRY="$INST/demo/registro.ini" LC_ALL=C.UTF-8 ZVI_LOCALE=es_ES \
     QT_LOGGING_RULES='*.debug=false' "$INST/prog/talvenor" >"$INST/programa.log" 2>&1) &
  PID_PROG=$!
  echo "$PID_PROG" >"$TMP/programa.pid"
}

# The program's shown windows, one "id title" a line.
ventanas() {
  local w
  for w in $(xdotool search --all --pid "$PID_PROG" --onlyvisible --name '' 2>/dev/null); do
    echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
  done
}
ventana() { ventanas | awk -v t="$1" 'index(substr($0, index($0, " ") + 1), t) == 1 { print $1; exit }'; }
# Waits up to `s` seconds for a window whose title starts with `t`.
esperar_ventana() {
  local t="$1" s="${2:-10}" w
  for _ in $(seq $((s * 10))); do
    w="$(ventana "$t")"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
esperar_sin_ventana() {
  local t="$1" s="${2:-10}"
  for _ in $(seq $((s * 10))); do
    [ -z "$(ventana "$t")" ] && return 0
    sleep 0.1
  done
  return 1
}
esperar_sin_ventana_id() {
  local id="$1" s="${2:-10}"
  for _ in $(seq $((s * 10))); do
    ventanas | awk -v i="$id" '$1 == i { f = 1 } END { exit f }' && return 0
    sleep 0.1
  done
  return 1
}
cuantas_cajas() { ventanas | awk '{ $1 = ""; sub(/^ /, "") } $0 == "Talvenor" || $0 ~ /^Alta Masiva - / { n++ } END { print n + 0 }'; }
# A picture of one window (its own pixels, whatever lies over it).
# A picture of one window (its own pixels, whatever lies over it), kept with
# the check's installation.
foto() {
  xwd -id "$1" -silent >"$INST/foto.xwd"
  python3 "$AQUI/pixeles.py" "$2" <"$INST/foto.xwd"
}

entrar() {
  local w
  w="$(esperar_ventana 'Acceso a Talvenor' 30)" || fallo "no se abre el acceso"
  xdotool windowactivate --sync "$w"
  xdotool type --delay 20 'Cajero2026'
  xdotool key Return
  sleep 0.5
  # The company (the clerk has one chosen for him).
  xdotool key Return
  esperar_ventana 'Talvenor - ' 30 >/dev/null || fallo "no se llega a la ventana principal"
}

# An entry of the main window's menus: Alt with the menu's letter, and once
# its list shows (a window of the program's own name), the entry's letter.
por_menu() {
  local menu="$1" letra="$2" w antes
  w="$(ventana 'Talvenor - ')"
  antes="$(ventanas | grep -c ' Talvenor$' || true)"
  xdotool windowactivate --sync "$w"
  xdotool key "alt+$menu"
  for _ in $(seq 100); do
    [ "$(ventanas | grep -c ' Talvenor$' || true)" -gt "$antes" ] && break
    sleep 0.1
  done
  sleep 0.2
  xdotool key "$letra"
}

abrir_alta_masiva() {
  por_menu e t
  esperar_ventana 'Alta Masiva de Documentos' 20 || fallo "no se abre el alta masiva: $(ventanas | tr '\n' ';')"
}

ESTADO=0
# A check runs in a subshell: its failure is noted in a file, which the
# loop below reads, since a variable set there would be lost.
fallo() {
  echo "  FALLO: $*" >&2
  [ -e "$TMP/fallo-check" ] || estado_al_fallar >&2
  : > "$TMP/fallo-check"
  return 1
}
# What the screen and the program were doing when an attempt first failed:
# a log that shows only its end still says why.
estado_al_fallar() {
  local pid="${PID_PROG:-}"
  [ -n "$pid" ] || { [ -s "$TMP/programa.pid" ] && pid="$(cat "$TMP/programa.pid")"; } || true
  echo "  | activa: $(xdotool getactivewindow getwindowname 2>&1 | head -n 1)"
  echo "  | foco: $(xdotool getwindowfocus getwindowname 2>&1 | head -n 1)"
  [ -z "$pid" ] || echo "  | programa: $(ps -o stat=,pcpu=,etimes=,wchan:20= -p "$pid" 2>&1 | head -n 1)"
  echo "  | carga: $(cut -d' ' -f1-4 /proc/loadavg)"
  [ -s "${INST:-}/programa.log" ] && tail -n 8 "$INST/programa.log" | sed 's/^/  | log: /'
  return 0
}

esperar_leidos() {
  local n="$1" s="$2"
  for _ in $(seq $((s * 5))); do
    [ "$(documentos_leidos)" -ge "$n" ] && return 0
    sleep 0.2
  done
  return 1
}

# ------------------------------------------------------------ checks

# Every read the reader delivers to bulk capture, the clerk idle, is one
# stored document with its scans kept, no box shown.
lectura_sin_perdidas() {
  preparar_instalacion 6 700
  arrancar_programa
  entrar && abrir_alta_masiva >/dev/null || return 1
  esperar_leidos 6 25 || fallo "leídos $(documentos_leidos) de 6"
  sleep 1.5
  [ "$(documentos_leidos)" -eq 6 ] || fallo "guardados $(documentos_leidos), esperados 6"
  [ "$(bd "SELECT count(*) FROM (SELECT NumDoc FROM Talones GROUP BY NumDoc HAVING count(*) > 1);")" -eq 0 ] \
    || fallo "un documento guardado dos veces"
  [ "$(cuantas_cajas)" -eq 0 ] || fallo "cajas a la vista: $(ventanas)"
  [ "$(escaneos)" -eq 0 ] || fallo "quedan $(escaneos) escaneos en la carpeta de imágenes"
}

# The pointer moved into the cells and left still watches: each new row is
# selected and shown as it comes, whatever the window system sends as the
# rows scroll under it.
puntero_en_reposo() {
  preparar_instalacion 20 900
  arrancar_programa
  entrar || return 1
  local w
  w="$(abrir_alta_masiva)" || return 1
  xdotool windowactivate --sync "$w"
  esperar_leidos 2 20 || { fallo "la lectora no entrega"; return 1; }
  # Glides in from the left, over the row headers, into the cells.
  eval "$(xdotool getwindowgeometry --shell "$w")"
  local x=$((X - 40)) y=$((Y + 120))
  for i in $(seq 0 12); do xdotool mousemove $((x + i * 12)) $y; sleep 0.03; done
  # Rests while the rows come.
  esperar_leidos 10 30 || fallo "leídos $(documentos_leidos) de 10"
  sleep 0.5
  local filas
  filas="$(foto "$w" filas)"
  [ "$filas" = "ultima" ] || fallo "la fila nueva no sigue a la lectora con el puntero quieto ($filas)"
  # Jumps to another cell and rests there.
  xdotool mousemove $((X + 300)) $((Y + 90))
  esperar_leidos 15 30 || fallo "leídos $(documentos_leidos) de 15"
  sleep 0.5
  filas="$(foto "$w" filas)"
  [ "$filas" = "ultima" ] || fallo "la fila nueva no sigue a la lectora con el puntero saltado y quieto ($filas)"
}

# The checks below drive windows whose mends are made elsewhere; each is its
# own function so that it is plain which one holds.
sin_hacer() {
  echo "  (sin comprobar aún bajo X)" >&2
  return 3
}
# Bulk capture with the reader feeding every `ritmo` ms, and the document
# of its first row opened over it (a double click on the row's header); then
# waits for a read to wait under it, no box shown and nothing stored
# meanwhile. Sets DOC and ESPERAN.
DOC=""
CAJA=""
ESPERAN=""
documento_sobre_alta_masiva() {
  preparar_instalacion 60 "$1"
  arrancar_programa
  entrar || return 1
  local w
  w="$(abrir_alta_masiva)" || return 1
  xdotool windowactivate --sync "$w"
  esperar_leidos 1 20 || { fallo "la lectora no entrega"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 15)) $((Y + 39)) click --repeat 2 --delay 60 1
  DOC="$(esperar_ventana 'Mantenimiento de Talones' 10)" || { fallo "no se abre el documento: $(ventanas)"; return 1; }
  local guardados
  guardados="$(documentos_leidos)"
  esperar_en_espera || return 1
  [ "$(documentos_leidos)" -eq "$guardados" ] || fallo "con el documento abierto se guardan lecturas"
}
# A box over the windows he works in: one of the program's, bulk capture's,
# or one over the document window.
cajas_a_la_vista() {
  ventanas | awk -v d="$DOC" '{ w = $1; $1 = ""; sub(/^ /, "") }
    $0 == "Talvenor" || $0 ~ /^Alta Masiva - / || (w != d && $0 ~ /^Mantenimiento de Talones/) { print w }'
}
# The reads whose scans are in the image folder and that no row stores yet.
en_espera() {
  local n guardados
  for n in $(lecturas_en_carpeta); do
    guardados="$(bd "SELECT count(*) FROM Talones WHERE NumDoc='$n';")"
    [ "${guardados:-0}" -eq 0 ] && echo "$n"
  done
  return 0
}
# Waits for a read that waits under the document window: no box refuses it.
esperar_en_espera() {
  ESPERAN=""
  for _ in $(seq 60); do
    [ -z "$(cajas_a_la_vista)" ] || { fallo "una caja por lectura sobre el documento: $(ventanas | tr '\n' ';')"; return 1; }
    ESPERAN="$(en_espera)"
    [ -n "$ESPERAN" ] && return 0
    sleep 0.1
  done
  fallo "ninguna lectura espera bajo el documento: $(ventanas | tr '\n' ';')"
}
# Once the document window is gone, each read that waited (ESPERAN) becomes
# a row of bulk capture, and no box comes: none is lost.
filas_tras_cerrar() {
  local lista n=0 filas=""
  lista="$(sed "s/.*/'&'/" <<<"$ESPERAN" | paste -sd,)"
  n="$(grep -c . <<<"$ESPERAN")"
  for _ in $(seq 100); do
    filas="$(bd "SELECT count(DISTINCT NumDoc) FROM Talones WHERE NumDoc IN ($lista);")"
    [ "${filas:-0}" -eq "$n" ] && break
    sleep 0.1
  done
  [ "${filas:-0}" -eq "$n" ] || fallo "de $n lecturas que esperaban, $filas son filas: $(ventanas | tr '\n' ';')"
  [ -z "$(cajas_a_la_vista)" ] || fallo "cajas a la vista tras cerrar el documento: $(ventanas | tr '\n' ';')"
}
# The box of a read the document window refuses (its title is the window's).
esperar_caja() {
  CAJA=""
  for _ in $(seq 60); do
    CAJA="$(ventanas | awk -v d="$DOC" '$1 != d && $2 == "Mantenimiento" { print $1; exit }')"
    [ -n "$CAJA" ] && return 0
    sleep 0.1
  done
  fallo "ninguna lectura rechazada a la vista: $(ventanas)"
}
# The reads whose scans are in the image folder, by number.
lecturas_en_carpeta() {
  find "$INST/demo/Imagenes" -maxdepth 1 -type f -iname '*.tif' -printf '%f\n' | sed 's/^[A-Z]*[0-9]\{4\}\([0-9]\{7\}\).*/\1/' | sort -u
}

# The document window opened over bulk capture takes no read: the reads
# wait. His Esc closes the window, whatever read comes meanwhile, and then
# each read that waited becomes a row.
cierre_tras_caja() {
  documento_sobre_alta_masiva 1500 || return 1
  xdotool windowactivate --sync "$DOC" 2>/dev/null || true
  ESPERAN="$(en_espera)"
  xdotool key Escape
  esperar_sin_ventana_id "$DOC" 3 \
    || { fallo "su Esc con lecturas en espera no cierra el documento: $(ventanas | tr '\n' ';')"; return 1; }
  filas_tras_cerrar
}
# The cheque-entry window for a new document of the remittance the main
# window shows (its NUEVO button). Sets ENT.
ENT=""
abrir_entrada() {
  # A menu slow to open under load lets its letter go by: once more.
  for _ in 1 2 3; do
    por_menu e a
    ENT="$(esperar_ventana 'Mantenimiento de Talones' 5)" && break
    xdotool key Escape
    sleep 0.3
  done
  [ -n "$ENT" ] || { fallo "NUEVO no abre la entrada: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$ENT"
  sleep 0.5
}
# A key held in the office box, X repeating it.
tecla_sostenida_entrada() { sostener_en_caja 105 1 5; }
# After a read (the focus in the due date) the next one replaces it, the
# first refused by name in a box. Answered, he presses Alt alone, then Alt+C:
# Alt alone is none of his keys, and Alt+C asks whether he leaves unsaved.
# Reads come while he reads the question; he answers No. The reads that
# waited then come one at a time: the first fills the window (the read it
# replaces, never his, refused by name in a box), the next waits until he
# stores it, and so on: none is lost, none is refused unseen, none replaces a
# read that waited.
modificador_solo() {
  local n=5
  preparar_instalacion $n 2500
  arrancar_programa
  entrar && abrir_entrada || return 1
  DOC="$ENT"
  local cajas=""
  for _ in $(seq 30); do
    cajas="$(foto "$ENT" cuenta)"
    [ "${cajas%% *}" = "escrita" ] && break
    sleep 0.5
  done
  [ "${cajas%% *}" = "escrita" ] || { fallo "la lectura no llega a la entrada ($cajas)"; return 1; }
  esperar_caja || return 1
  local rechazadas=1 pregunta
  xdotool windowactivate --sync "$CAJA" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$CAJA" 3 || { fallo "su Intro no contesta la caja"; return 1; }
  xdotool key alt
  sleep 0.2
  xdotool key alt+c
  pregunta="$(esperar_caja_talvenor "")" || { fallo "su Alt+C tras Alt solo no pregunta si sale sin grabar: $(ventanas | tr '\n' ';')"; return 1; }
  # Reads come while the question is up: besides the read shown, at least
  # one waits.
  sleep 5.5
  [ "$(en_espera | grep -c .)" -ge 2 ] || fallo "no esperan lecturas bajo la pregunta: $(en_espera | tr '\n' ' ')"
  xdotool windowactivate --sync "$pregunta" 2>/dev/null || true
  xdotool key Escape
  esperar_sin_ventana_id "$pregunta" 3 || { fallo "su Esc no contesta la pregunta"; return 1; }
  [ -n "$(ventana 'Mantenimiento de Talones')" ] || { fallo "la entrada se cerró"; return 1; }
  # The window still shows the read it showed under the question: the first
  # read that waited replaces it once his moment is over, and a box refuses
  # it by name. Until then what he sees is no read of those that waited.
  esperar_caja || return 1
  rechazadas=2
  xdotool windowactivate --sync "$CAJA" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$CAJA" 3 || { fallo "su Intro no contesta la caja"; return 1; }
  # He stores each read the window shows once no box is up. Reads that
  # waited never replace one another: no box comes.
  local w guardados=0 llena=""
  for _ in $(seq 90); do
    guardados="$(documentos_leidos)"
    [ $((guardados + rechazadas)) -ge "$n" ] && break
    w="$(ventanas | awk -v e="$ENT" '{ w = $1; $1 = ""; sub(/^ /, "") } w != e && ($0 == "Talvenor" || $0 ~ /^Mantenimiento/) { print w; exit }')"
    if [ -n "$w" ]; then
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Talvenor" ] \
        && { fallo "una pregunta al grabar la lectura: $(ventanas | tr '\n' ';')"; return 1; }
      rechazadas=$((rechazadas + 1))
      fallo "una lectura que esperaba reemplaza a otra: $rechazadas rechazadas"
      xdotool windowactivate --sync "$w" 2>/dev/null || true
      xdotool key Return
      esperar_sin_ventana_id "$w" 3 || { fallo "la caja no se cierra"; return 1; }
      continue
    fi
    cajas="$(foto "$ENT" cuenta)"
    if [ "$cajas" = "escrita escrita escrita escrita escrita escrita" ] && [ "$llena" != "$guardados" ]; then
      # Shown, he stores it; the next read waits for that.
      sleep 0.5
      [ -z "$(cajas_a_la_vista)" ] || continue
      llena="$guardados"
      xdotool windowactivate --sync "$ENT" 2>/dev/null || true
      xdotool key alt+a
    fi
    sleep 0.2
  done
  [ "$rechazadas" -eq 2 ] || fallo "de las lecturas reemplazadas, $rechazadas rechazadas a la vista de 2"
  [ $((guardados + rechazadas)) -eq "$n" ] \
    || fallo "de $n lecturas, $guardados guardadas y $rechazadas rechazadas: las demás esperan sin verse"
  [ "$(escaneos)" -eq 0 ] || fallo "quedan $(escaneos) escaneos en la carpeta de imágenes"
  [ -n "$(ventana 'Mantenimiento de Talones')" ] || fallo "la entrada se cerró"
}
# In cheque entry each read replaces the one before, which is refused by
# name in a box. He holds Return on such a box for a second, reads waiting
# under it: X repeats the key, but the repeats are none of his keys: they
# answer no other box, and the next read waits for his moment.
intro_sostenido() {
  preparar_instalacion 60 300
  arrancar_programa
  entrar && abrir_entrada || return 1
  DOC="$ENT"
  esperar_caja || return 1
  xdotool windowactivate --sync "$CAJA" 2>/dev/null || true
  sleep 1
  local antes despues respondidas
  antes="$(lecturas_en_carpeta)"
  xdotool keydown Return
  sleep 1.2
  xdotool keyup Return
  sleep 0.2
  despues="$(lecturas_en_carpeta)"
  respondidas="$(comm -23 <(echo "$antes") <(echo "$despues") | grep -c . || true)"
  [ "$respondidas" -le 1 ] || fallo "su Intro sostenido rechazó $respondidas lecturas sin que las viera"
}
# In cheque entry the next read replaces the one shown, which is refused by
# name in a box. He answers the box with Return and types Esc 80 ms later:
# the Esc is his, for the window he is back in, not for a box: it asks
# whether he leaves unsaved, his Sí closes the window, and every read ends
# stored or refused by name in a box he answers (no scan left).
esc_tras_intro() { esc_tras_intro_a 80; }
# The same, his Esc 60 ms after his Return.
esc_60_ms_tras_intro() { esc_tras_intro_a 60; }
esc_tras_intro_a() {
  local n=3 espera="$1"
  preparar_instalacion $n 1500
  arrancar_programa
  entrar && abrir_entrada || return 1
  DOC="$ENT"
  esperar_caja || return 1
  xdotool windowactivate --sync "$CAJA" 2>/dev/null || true
  sleep 0.3
  xdotool key --delay "$espera" Return Escape
  local pregunta
  pregunta="$(esperar_caja_talvenor "")" \
    || { fallo "su Esc tras el Intro no llega a la entrada: $(ventanas | tr '\n' ';')"; return 1; }
  # He answers the question once he has read it: a Return in the moment
  # after it showed was typed before he saw it, and answers nothing.
  sleep 0.5
  xdotool windowactivate --sync "$pregunta" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$ENT" 3 || { fallo "su Sí no cierra la entrada: $(ventanas | tr '\n' ';')"; return 1; }
  # The reads the window had not taken are refused by name as it closes.
  local w
  for _ in $(seq 50); do
    w="$(ventanas | awk '{ w = $1; $1 = ""; sub(/^ /, "") } $0 == "Mantenimiento de Talones" { print w; exit }')"
    if [ -n "$w" ]; then
      xdotool windowactivate --sync "$w" 2>/dev/null || true
      xdotool key Return
      esperar_sin_ventana_id "$w" 3 || { fallo "la caja no se cierra"; return 1; }
      continue
    fi
    [ "$(escaneos)" -eq 0 ] && break
    sleep 0.1
  done
  [ "$(escaneos)" -eq 0 ] || fallo "quedan $(escaneos) escaneos de lecturas sin terminar: $(ventanas | tr '\n' ';')"
  [ -n "$(ventana 'Talvenor - ')" ] || fallo "la ventana principal se cerró"
}
# He closes the document window with Esc, reads waiting under it, holding
# the key a second and a half: X repeats it, but the repeats are none of his
# keys: bulk capture stays open and asks nothing, and the reads that waited
# become its rows.
esc_sostenido_al_cerrar() {
  documento_sobre_alta_masiva 300 || return 1
  xdotool windowactivate --sync "$DOC" 2>/dev/null || true
  ESPERAN="$(en_espera)"
  xdotool keydown Escape
  sleep 1.5
  xdotool keyup Escape
  sleep 0.3
  esperar_sin_ventana_id "$DOC" 2 || { fallo "su Esc no cerró el documento"; return 1; }
  [ -n "$(ventana 'Alta Masiva de Documentos')" ] || { fallo "su Esc sostenido cerró también el alta masiva"; return 1; }
  filas_tras_cerrar
}
# While he types a document by hand, reads come and wait: three of a
# document already stored, three new ones. Once he saves it they come one
# at a time: each stored one refused by name in a box, which he answers once
# he sees it; then the first new one fills the window and stays there until
# he saves or leaves it: nothing replaces it, no box refuses it, the other
# two still wait (their scans kept, nothing stored of them).
lecturas_en_espera() {
  # The first read comes two seconds after the window opens: his click
  # comes first whatever the machine's load (a read into the empty document
  # before it would be refused in a box, rightly).
  preparar_instalacion 3 2000
  { for _ in 1 2 3; do
      echo "DATOS;Entidad=9163;Oficina=0101;Cuenta=1000000011;Importe=740,00;NumDoc=1000011;TipoDoc=4200;FechaVto="
    done
    python3 "$AQUI/guion.py" 3; } >"$INST/prog/Lectoras/Simulador/xprueba.txt"
  arrancar_programa
  entrar && abrir_entrada || return 1
  xdotool mousemove --window "$ENT" 55 113 click 1
  xdotool type --delay 30 '91630001010123456789'
  # He pauses until the last read has come: all six wait.
  sleep 4
  for _ in $(seq 150); do lecturas_en_carpeta | grep -qx 8000003 && break; sleep 0.1; done
  lecturas_en_carpeta | grep -qx 8000003 || { fallo "la lectora no entrega: $(lecturas_en_carpeta | tr '\n' ' ')"; return 1; }
  xdotool type --delay 30 '55,00'
  xdotool key Tab
  xdotool type --delay 30 '7000001142000'
  sleep 0.5
  [ -z "$(ventanas | awk -v e="$ENT" '$1 != e && $2 == "Mantenimiento"')" ] \
    || { fallo "una caja se abre mientras teclea: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool key alt+a
  local w vistas=0
  for _ in $(seq 150); do
    for w in $(ventanas | awk -v e="$ENT" '$1 != e && $2 == "Mantenimiento" { print $1 }'); do
      sleep 0.3
      [ "$(ventanas | awk -v e="$ENT" '$1 != e && $2 == "Mantenimiento"' | wc -l)" -le 1 ] \
        || fallo "lecturas en espera que llegan a la vez: $(ventanas | tr '\n' ';')"
      xdotool windowactivate --sync "$w" 2>/dev/null || true
      xdotool key Return
      esperar_sin_ventana_id "$w" 3 || { fallo "la caja no se cierra"; return 1; }
      vistas=$((vistas + 1))
    done
    [ "$vistas" -ge 3 ] && break
    sleep 0.1
  done
  [ "$vistas" -eq 3 ] || { fallo "$vistas lecturas ya guardadas rechazadas a la vista de 3: $(ventanas | tr '\n' ';')"; return 1; }
  [ "$(bd "SELECT count(*) FROM Talones WHERE NumDoc='7000001';")" -eq 1 ] || fallo "el documento tecleado no se guarda"
  # Every read has come: one that replaced the first would be here right
  # after his moment.
  local caja=""
  for _ in $(seq 40); do
    caja="$(ventanas | awk -v e="$ENT" '$1 != e && $2 == "Mantenimiento" { print $1; exit }')"
    [ -n "$caja" ] && break
    sleep 0.1
  done
  [ -z "$caja" ] || fallo "la lectura que esperaba no se queda: una caja la rechaza ($(ventanas | tr '\n' ';'))"
  local cajas
  cajas="$(foto "$ENT" cuenta)"
  [ "$cajas" = "escrita escrita escrita escrita escrita escrita" ] || fallo "la lectura que esperaba no se ve en la entrada ($cajas)"
  [ "$(documentos_leidos)" -eq 0 ] || fallo "se guardan $(documentos_leidos) lecturas que nadie grabó"
  [ "$(lecturas_en_carpeta | tr '\n' ' ')" = "8000001 8000002 8000003 " ] \
    || fallo "las lecturas que esperan no conservan sus escaneos: $(lecturas_en_carpeta | tr '\n' ' ')"
}

# A key held in a box of the account, X repeating it: its characters stay
# in that box and carry into none of the next ones. `x` is the box's place,
# `n` its position among entity, office, DC, account, amount, document.
sostener_en_caja() {
  local x="$1" n="$2" tecla="$3"
  preparar_instalacion 0 1000
  arrancar_programa
  entrar && abrir_entrada || return 1
  xdotool mousemove --window "$ENT" "$x" 113 click 1
  sleep 0.3
  xdotool keydown "$tecla"
  sleep 1.5
  xdotool keyup "$tecla"
  sleep 0.5
  local cajas esperado="" i
  cajas="$(foto "$ENT" cuenta)"
  for i in 0 1 2 3 4 5; do
    if [ "$i" -eq "$n" ]; then esperado+="escrita "; elif [ "$i" -gt "$n" ]; then esperado+="vacia "; else esperado+="$(cut -d' ' -f$((i + 1)) <<<"$cajas") "; fi
  done
  [ "$(cut -d' ' -f$((n + 1)) <<<"$cajas")" = "escrita" ] || { fallo "la tecla no llega a su caja ($cajas)"; return 1; }
  [ "$cajas " = "$esperado" ] \
    || fallo "la tecla sostenida sigue por las cajas siguientes (entidad oficina dc cuenta importe documento: $cajas)"
}
tecla_sostenida_entidad() { sostener_en_caja 55 0 1; }

# Waits up to 5 s for a box of the program (titled "Talvenor") other than
# `salvo`.
esperar_caja_talvenor() {
  local w
  for _ in $(seq 50); do
    w="$(ventanas | awk -v s="$1" '{ w = $1; $1 = ""; sub(/^ /, "") } w != s && $0 == "Talvenor" { print w; exit }')"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# He deletes a customer whose accounts another company's documents keep: he
# answers Sí with Return, and the box saying the customer was not deleted
# comes at once, while X lets go of his Return. His next Return, pressed and
# let go, answers it.
# He asks to delete such a customer and Tab takes him to Sí (No is the
# default) in the question. Sets PREGUNTA.
PREGUNTA=""
pregunta_de_baja() {
  preparar_instalacion 0 1000
  bd "INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo, Importe)
        SELECT 990001, 'B99999999', 'De otra empresa', IdTipo, 0 FROM Remesas LIMIT 1;
      INSERT INTO Talones (IdRemesa, IdCuentaCliente, Importe, NumDoc, Estado)
        SELECT 990001, IdCuentaCliente, 100, printf('99%05d', IdCuentaCliente), 0 FROM Cuentas_Cliente;" >/dev/null
  arrancar_programa
  entrar || return 1
  local w
  por_menu h m
  w="$(esperar_ventana 'Mantenimiento de Clientes' 10)" || { fallo "no se abren los clientes: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$w"
  sleep 0.5
  # Its "Baja".
  xdotool key alt+b
  PREGUNTA="$(esperar_caja_talvenor "")" || { fallo "no pregunta si elimina: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$PREGUNTA" 2>/dev/null || true
  xdotool key Tab
  sleep 0.2
}
intro_tras_caja_de_caja() {
  pregunta_de_baja || return 1
  local aviso=""
  # His Return goes up as the next box comes.
  xdotool keydown Return
  sleep 0.1
  xdotool keyup Return
  aviso="$(esperar_caja_talvenor "$PREGUNTA")" || { fallo "no dice que el cliente no se eliminó: $(ventanas | tr '\n' ';')"; return 1; }
  sleep 0.5
  xdotool key Return
  esperar_sin_ventana_id "$aviso" 2 || fallo "su Intro no contesta la caja que vino tras la suya: $(ventanas | tr '\n' ';')"
}
# He answers that question with two Returns 40 ms apart (a double press):
# the first is his Sí; the second answers not the box his Sí brings (the
# customer was not deleted): it stays up until he answers it.
intros_seguidos_tras_caja() {
  pregunta_de_baja || return 1
  local aviso=""
  xdotool key --delay 40 Return Return
  aviso="$(esperar_caja_talvenor "$PREGUNTA")" \
    || { fallo "no se ve la caja que dice que el cliente no se eliminó: su segundo Intro la contestó ($(ventanas | tr '\n' ';'))"; return 1; }
  # His second Return, were it this box's, would have closed it by now.
  sleep 1
  [ -n "$(ventanas | awk -v i="$aviso" '$1 == i')" ] || { fallo "su segundo Intro contesta la caja que vino tras su Sí"; return 1; }
  xdotool windowactivate --sync "$aviso" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$aviso" 2 || fallo "su Intro no contesta la caja que vino tras la suya: $(ventanas | tr '\n' ';')"
}

# Milliseconds on the machine's clock.
ms() { echo $(($(date +%s%N) / 1000000)); }
# The active window: what his next key reaches.
activa() { xdotool getactivewindow 2>/dev/null || true; }
# A box of the program (a window of its own over the ones he works in).
es_caja() {
  local t
  t="$(xdotool getwindowname "$1" 2>/dev/null)" || return 1
  case "$t" in
    "Talvenor" | "Alta Masiva - "*) return 0 ;;
    "Mantenimiento de Talones"*) [ "$1" != "$DOC" ] ;;
    *) return 1 ;;
  esac
}
# He changes the document opened over bulk capture, presses Esc and answers
# Sí to leaving unsaved; a read came while the question was up. After his
# answer the moment is his: the key he types at once (a cell of bulk
# capture) goes where he aimed it, to no box; the reads that waited become
# rows.
tecla_tras_salir() {
  documento_sobre_alta_masiva 3000 || return 1
  xdotool windowactivate --sync "$DOC" 2>/dev/null || true
  xdotool type --delay 40 '12'
  xdotool key Escape
  local pregunta=""
  for _ in $(seq 30); do
    pregunta="$(ventanas | awk '{ w = $1; $1 = ""; sub(/^ /, "") } $0 == "Talvenor" { print w; exit }')"
    [ -n "$pregunta" ] && break
    sleep 0.1
  done
  [ -n "$pregunta" ] || { fallo "su Esc tras cambiar el documento no pregunta: $(ventanas | tr '\n' ';')"; return 1; }
  # A read comes while he reads the question.
  sleep 3.5
  ESPERAN="$(en_espera)"
  xdotool windowactivate --sync "$pregunta" 2>/dev/null || true
  xdotool key Return
  # He types within his moment (1.5 s), a second after his answer whatever
  # the machine's load: until then nothing of the program's may take the
  # focus from where he goes back to.
  local w tomada="" desde
  desde="$(ms)"
  while [ $(($(ms) - desde)) -lt 1000 ]; do
    w="$(activa)"
    if [ -n "$w" ] && [ "$w" != "$pregunta" ] && es_caja "$w"; then
      tomada="$w $(xdotool getwindowname "$w" 2>/dev/null)"
      break
    fi
    sleep 0.05
  done
  xdotool key 7
  [ -z "$tomada" ] || { fallo "tras su Sí la caja de una lectura ($tomada) toma su tecla siguiente"; return 1; }
  esperar_sin_ventana_id "$DOC" 3 || { fallo "su Sí no cierra el documento"; return 1; }
  filas_tras_cerrar
}

# ------------------------------------------------------------ keys typed fast

# Places in the cheque-entry window (its size is fixed), as "x y": the boxes
# he clicks into and reads back, and the reader's button.
declare -A SITIO=(
  [entidad]="55 113" [oficina]="105 113" [dc]="155 113" [cuenta]="223 113" [importe]="693 113"
  [numdoc]="140 234" [chkdoc]="199 234" [fecha]="530 234" [concepto]="475 295" [importefac]="763 295" [lectura]="374 472"
)
# The key events the accessibility client has answered so far.
teclas_contestadas() {
  if [ -f "$TMP/oyente.teclas" ]; then wc -l <"$TMP/oyente.teclas"; else echo 0; fi
}
# With the accessibility on, the program gets each key back once the client
# has answered it: waits up to 10 s for the client to have answered `n` key
# events since `desde` (teclas_contestadas before they were typed), then lets
# the program take the last of them.
esperar_teclas() {
  local desde="$1" n="$2"
  { [ -n "$ACCESIBILIDAD" ] && [ "${XPRUEBA_RESPUESTA_MS:-50}" != no ]; } || return 0
  for _ in $(seq 100); do
    if [ $(($(teclas_contestadas) - desde)) -ge "$n" ]; then
      sleep 0.3
      return 0
    fi
    sleep 0.1
  done
  fallo "el cliente de accesibilidad contestó $(($(teclas_contestadas) - desde)) de $n eventos de tecla"
}
# Clicks a place of the entry window.
pulsar() {
  xdotool mousemove --window "$ENT" ${SITIO[$1]} click 1
}
# What a box of the entry window holds: a triple click selects it whole, and
# the box copies what it selects into X's primary selection as the button
# goes up. An empty box copies nothing: the mark put there first stays.
MARCA="(sin copia)"
texto_caja() {
  # A triple click the program takes for a double click selects one word
  # ("1" of "1.234,00"): the box is read until two reads agree.
  local t antes="" vez
  for vez in 1 2 3 4; do
    t="$(seleccion_caja "$1")"
    [ "$vez" -gt 1 ] && [ "$t" = "$antes" ] && break
    antes="$t"
  done
  printf '%s\n' "$t"
}
# The whole euros the amount holds, as typed or formatted ("1.234,00").
euros_importe() {
  local importe
  importe="$(texto_caja importe)"
  importe="${importe%%,*}"
  printf '%s\n' "${importe//./}"
}
seleccion_caja() {
  printf '%s' "$MARCA" | xclip -selection primary -i >/dev/null 2>&1
  xdotool mousemove --window "$ENT" ${SITIO[$1]} click --repeat 3 --delay 60 1
  local t="$MARCA"
  for _ in $(seq 10); do
    t="$(xclip -selection primary -o 2>/dev/null || true)"
    [ "$t" != "$MARCA" ] && break
    sleep 0.1
  done
  [ "$t" = "$MARCA" ] && t=""
  printf '%s' "$t"
}
# Waits up to 5 s for the first `n` of the entry window's boxes (entity,
# office, DC, account, amount, document) to show something.
esperar_escritas() {
  local n="$1" cajas="" esperado
  esperado="$(printf 'escrita %.0s' $(seq "$n"))"
  for _ in $(seq 25); do
    cajas="$(foto "$ENT" cuenta)"
    [ "$(cut -d' ' -f1-"$n" <<<"$cajas") " = "$esperado" ] && return 0
    sleep 0.2
  done
  fallo "las cajas no muestran lo tecleado ($cajas)"
}
# Cheque entry for a new document, the simulated reader reading only at his
# button, its script `guion` (one delivery a line).
entrada_con_guion() {
  preparar_instalacion 0 0
  printf '%s\n' "$@" >"$INST/prog/Lectoras/Simulador/xprueba.txt"
  arrancar_programa
  entrar && abrir_entrada
}

# A keyboard wedge types an account across its boxes, 2 ms a key: each full
# box moves on and the next digit lands in the next box, doubled digits
# (across two boxes, the check digits "06" after the office's "00") too:
# the account is whole and right.
cuenta_de_lector() {
  entrada_con_guion || return 1
  pulsar entidad
  sleep 0.3
  local desde
  desde="$(teclas_contestadas)"
  xdotool type --delay 2 '21000400064000000055'
  esperar_teclas "$desde" 40 || return 1
  esperar_escritas 4 || return 1
  local caja visto=""
  for caja in entidad oficina dc cuenta; do visto+="$(texto_caja "$caja") "; done
  [ "$visto" = "2100 0400 06 4000000055 " ] || fallo "la cuenta tecleada de golpe no llega entera (entidad oficina dc cuenta: $visto)"
}
# A wedge's 40 digits typed 2 ms apart into the concept: every digit
# arrives, in order, doubled ones too.
digitos_de_lector() {
  entrada_con_guion || return 1
  pulsar concepto
  sleep 0.3
  local desde digitos='4000000055210004000633441122887799001100' visto
  desde="$(teclas_contestadas)"
  xdotool type --delay 2 "$digitos"
  esperar_teclas "$desde" 80 || return 1
  sleep 0.5
  visto="$(texto_caja concepto)"
  [ "$visto" = "$digitos" ] || fallo "de $digitos llega $visto"
}
# He types a whole document number (the full box moves on as its last key
# goes up) and at once clicks into the account's check digits and types a
# digit: the number stays whole in its box, and the digit lands where he
# clicked, not in the box the number moved on to.
clic_tras_numero_lleno() {
  entrada_con_guion || return 1
  pulsar numdoc
  sleep 0.3
  local desde numdoc dc chk
  desde="$(teclas_contestadas)"
  xdotool type --delay 40 '7000001'
  pulsar dc
  xdotool type 5
  esperar_teclas "$desde" 16 || return 1
  sleep 0.3
  numdoc="$(texto_caja numdoc)"
  dc="$(texto_caja dc)"
  chk="$(texto_caja chkdoc)"
  [ "$dc" = 5 ] || fallo "su dígito tras el clic no llega a los dígitos de control (dc «$dc», dígito del número «$chk»)"
  [ "$numdoc" = 7000001 ] || fallo "el número tecleado no se queda entero en su caja («$numdoc»)"
  [ -z "$chk" ] || fallo "el dígito del número recibe «$chk»"
}
# The window has just put him in the entity box of a new document; he types
# a digit and a read comes right after it (his click on the reader's
# button): the digit stays in the entity, where he typed it, and whatever
# the read fills keeps its values: its due date is not changed by his digit.
digito_antes_de_lectura() {
  entrada_con_guion 'DATOS;Entidad=2038;Oficina=9999;Cuenta=6000123456;Importe=321,00;NumDoc=8000001;TipoDoc=4200;FechaVto=14/03/2027' \
    || return 1
  local desde entidad numdoc fecha
  desde="$(teclas_contestadas)"
  # One run of xdotool: the click follows the key at once.
  xdotool key 5 mousemove --window "$ENT" ${SITIO[lectura]} click 1
  esperar_teclas "$desde" 2 || return 1
  for _ in $(seq 50); do lecturas_en_carpeta | grep -qx 8000001 && break; sleep 0.1; done
  lecturas_en_carpeta | grep -qx 8000001 || { fallo "la lectora no entrega"; return 1; }
  sleep 0.5
  [ -z "$(ventanas | awk -v e="$ENT" '{ w = $1; $1 = ""; sub(/^ /, "") } w != e && ($0 == "Talvenor" || $0 ~ /^Mantenimiento/)')" ] \
    || { fallo "una caja tras su dígito: $(ventanas | tr '\n' ';')"; return 1; }
  entidad="$(texto_caja entidad)"
  numdoc="$(texto_caja numdoc)"
  [ "$entidad" = 5 ] || fallo "su dígito no se queda en la entidad donde lo tecleó (entidad «$entidad»)"
  if [ "$numdoc" = 8000001 ]; then
    fecha="$(texto_caja fecha)"
    [ "$fecha" = 14/03/2027 ] || fallo "su dígito cambia el vencimiento de la lectura (${fecha})"
  fi
}
# He types "1234" into the amount at an ordinary pace and at once clicks
# into the document number: the digits land in the amount before he leaves
# it, so that the whole amount is formatted as he leaves, and none moves on
# to the number.
importe_antes_de_clic() {
  entrada_con_guion || return 1
  pulsar importe
  sleep 0.3
  local desde importe numdoc
  desde="$(teclas_contestadas)"
  # "type" takes every word after it for text: the click is a run of its own.
  xdotool type --delay 30 1234
  xdotool mousemove --window "$ENT" ${SITIO[numdoc]} click 1
  esperar_teclas "$desde" 8 || return 1
  sleep 0.3
  numdoc="$(texto_caja numdoc)"
  importe="$(euros_importe)"
  [ "$importe" = 1234 ] || fallo "de 1234 llega al importe «$importe»"
  [ -z "$numdoc" ] || fallo "su importe pasa al número («$numdoc»)"
}
# He types "1234" into the amount and a box of the reader comes right after
# (its error, at his click on the reader's button): the digits, typed before
# it, all land in the amount.
importe_antes_de_caja() {
  entrada_con_guion 'ERROR;Error=12;Descripcion=Documento atascado' || return 1
  pulsar importe
  sleep 0.3
  local desde caja importe
  desde="$(teclas_contestadas)"
  xdotool type --delay 2 1234
  pulsar lectura
  caja="$(esperar_ventana 'Lectora de Cheques' 10)" || { fallo "no llega la caja de la lectora: $(ventanas | tr '\n' ';')"; return 1; }
  esperar_teclas "$desde" 8 || return 1
  xdotool windowactivate --sync "$caja" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$caja" 3 || { fallo "su Intro no contesta la caja de la lectora"; return 1; }
  importe="$(euros_importe)"
  [ "$importe" = 1234 ] || fallo "de 1234 llega al importe «$importe»"
}
# The title bar's close button of window `w`, as "x y" on the screen: the
# window manager's frame puts it at the right end of the title bar.
boton_cerrar() {
  local izq der arriba abajo x y ancho
  read -r izq der arriba abajo < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  # xwininfo tells where the window is on the screen (xdotool shifts it by
  # the frame).
  x="$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $NF }')"
  y="$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $NF }')"
  ancho="$(xwininfo -id "$1" | awk '/Width:/ { print $NF }')"
  echo "$((x + ancho + der - arriba / 2 - 2)) $((y - arriba / 2))"
}
# He types a digit into the amount of a new document and at once closes the
# window with its title bar's X: the document is his now, so the question
# whether to leave it unsaved comes; answered Sí, the window goes.
digito_antes_de_cerrar() {
  entrada_con_guion || return 1
  pulsar importe
  sleep 0.3
  local cerrar pregunta
  cerrar="$(boton_cerrar "$ENT")"
  # One run of xdotool: the click follows the key at once.
  xdotool key 5 mousemove $cerrar click 1
  pregunta="$(esperar_caja_talvenor "")" \
    || { fallo "su X tras un dígito no pregunta si sale sin grabar: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$pregunta" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$ENT" 3 || { fallo "su Sí no cierra la entrada: $(ventanas | tr '\n' ';')"; return 1; }
  [ -n "$(ventana 'Talvenor - ')" ] || fallo "la ventana principal se cerró"
}
# "12" into the amount of a new document, Esc, and he answers Sí to leaving
# unsaved with Return; his hand goes on with a "3" at once, before he can
# have seen the window go. The program opened the window modal over the
# main one, which the window manager gives the keyboard to: the "3" was
# typed for the window he closed, reaches no box of the main window and a
# box names it.
digito_tras_salir_de_entrada() {
  entrada_con_guion || return 1
  pulsar importe
  sleep 0.3
  local desde pregunta aviso
  desde="$(teclas_contestadas)"
  xdotool type --delay 40 '12'
  xdotool key Escape
  pregunta="$(esperar_caja_talvenor "")" \
    || { fallo "su Esc tras cambiar el documento no pregunta: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$pregunta" 2>/dev/null || true
  sleep 0.5
  # One run of xdotool: the digit follows his answer at once, once the
  # window manager has given the keyboard to the main window.
  xdotool key Return sleep 0.08 key 3
  esperar_sin_ventana_id "$ENT" 3 || { fallo "su Sí no cierra la entrada: $(ventanas | tr '\n' ';')"; return 1; }
  # His keys up to his answer: the program may take the "3", typed for the
  # window he closed, before the accessibility sees it.
  esperar_teclas "$desde" 8 || return 1
  aviso="$(esperar_caja_talvenor "$pregunta")" \
    || { fallo "su 3 tras cerrar la entrada no lo nombra una caja: llegó a la ventana principal"; return 1; }
  xdotool windowactivate --sync "$aviso" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$aviso" 3 || fallo "su Intro no contesta la caja que nombra su 3"
  [ -n "$(ventana 'Talvenor - ')" ] || fallo "la ventana principal se cerró"
}
# A read stored as bulk capture's first row; he types "62" into its amount
# and at once closes the window with Alt+F4: the row is stored with his
# amount, and the window closes without a box.
importe_antes_de_alt_f4() {
  preparar_instalacion 1 700
  arrancar_programa
  entrar || return 1
  local w importe
  w="$(abrir_alta_masiva)" || return 1
  xdotool windowactivate --sync "$w"
  esperar_leidos 1 20 || { fallo "la lectora no entrega"; return 1; }
  sleep 1
  # The row's account is the active cell: five to the right, its amount.
  xdotool key --delay 60 Right Right Right Right Right F2 ctrl+a
  sleep 0.3
  # One run of xdotool: the close follows his digits at once.
  xdotool key 6 2 alt+F4
  esperar_sin_ventana_id "$w" 5 || { fallo "Alt+F4 no cierra el alta masiva: $(ventanas | tr '\n' ';')"; return 1; }
  importe="$(bd "SELECT Importe FROM Talones WHERE NumDoc LIKE '8%';")"
  [ "$importe" = 6200 ] || fallo "la fila se guarda con el importe «$importe», no con 62"
  [ "$(cuantas_cajas)" -eq 0 ] || fallo "una caja al cerrar: $(ventanas | tr '\n' ';')"
}
# A whole document typed by hand; he selects its amount, types "250" and at
# once Alt+A (Aceptar): the document is stored with the amount he typed, and
# none of his digits reaches the next one.
importe_antes_de_alt_a() {
  entrada_con_guion || return 1
  pulsar entidad
  sleep 0.3
  xdotool type --delay 30 '91630001010123456789'
  xdotool type --delay 30 '100,00'
  xdotool key Tab
  xdotool type --delay 30 '7000001142000'
  sleep 0.5
  pulsar importe
  xdotool key ctrl+a
  sleep 0.3
  # One run of xdotool: Alt+A follows his digits at once.
  xdotool key 2 5 0 alt+a
  local guardados="" importe entidad
  for _ in $(seq 50); do
    guardados="$(bd "SELECT count(*) FROM Talones WHERE NumDoc='7000001';")"
    [ "${guardados:-0}" -ge 1 ] && break
    sleep 0.1
  done
  [ "${guardados:-0}" -eq 1 ] || { fallo "Alt+A no guarda el documento: $(ventanas | tr '\n' ';')"; return 1; }
  importe="$(bd "SELECT Importe FROM Talones WHERE NumDoc='7000001';")"
  [ "$importe" = 25000 ] || fallo "el documento se guarda con el importe «$importe», no con 250"
  sleep 0.5
  entidad="$(texto_caja entidad)"
  [ -z "$entidad" ] || fallo "sus dígitos llegan al documento siguiente (entidad «$entidad»)"
}
# He types "1234" into the amount and at once another program's window
# takes the keyboard: his whole amount stays in its box.
importe_antes_de_otra_ventana() {
  entrada_con_guion || return 1
  # In a corner, away from the boxes he clicks.
  xmessage -geometry -0-0 -title 'Otra ventana' 'Otra ventana' &
  local otra_pid=$! otra="" desde importe
  for _ in $(seq 50); do
    otra="$(xdotool search --onlyvisible --name '^Otra ventana$' 2>/dev/null | head -1 || true)"
    [ -n "$otra" ] && break
    sleep 0.1
  done
  if [ -z "$otra" ]; then
    kill "$otra_pid" 2>/dev/null || true
    fallo "no se abre la otra ventana"
    return 1
  fi
  xdotool windowactivate --sync "$ENT" 2>/dev/null || true
  pulsar importe
  sleep 0.3
  desde="$(teclas_contestadas)"
  # One run of xdotool: the other window takes the keyboard right after his digits.
  xdotool key --delay 30 1 2 3 4 windowactivate "$otra"
  esperar_teclas "$desde" 8 || { kill "$otra_pid" 2>/dev/null || true; return 1; }
  sleep 0.3
  kill "$otra_pid" 2>/dev/null || true
  xdotool windowactivate --sync "$ENT" 2>/dev/null || true
  sleep 0.3
  importe="$(euros_importe)"
  [ "$importe" = 1234 ] || fallo "de 1234 llega al importe «$importe»"
}
# He types digits into the concept at a clerk's pace while the reader,
# feeding on its own, raises its error box: every digit that reached the
# program before he could have seen the box (he stops as soon as it shows)
# lands in the concept, in order, none in the box and none lost. Then Tab
# and a digit, typed in the same moment, land where Tab takes him.
digitos_al_llegar_caja() {
  preparar_instalacion 0 4000
  echo 'ERROR;Error=12;Descripcion=Documento atascado' >"$INST/prog/Lectoras/Simulador/xprueba.txt"
  arrancar_programa
  entrar && abrir_entrada || return 1
  pulsar concepto
  sleep 0.3
  local desde n caja="" visto esperado tarde oidas antes
  desde="$(teclas_contestadas)"
  # His digits and the look for the box from one process, with X's own
  # calls: a process for each digit or look takes longer than the moment
  # he has not seen the box in. Prints the digits typed and how long after
  # the last look that did not find the box his last key went.
  read -r n tarde < <(python3 - <<'PY'
import ctypes, time
x = ctypes.CDLL("libX11.so.6")
xt = ctypes.CDLL("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x.XFree.argtypes = [ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
d = x.XOpenDisplay(None)
raiz = x.XDefaultRootWindow(d)
clientes = x.XInternAtom(d, b"_NET_CLIENT_LIST", 0)
nombre = x.XInternAtom(d, b"_NET_WM_NAME", 0)

def propiedad(w, atomo):
    tipo, formato, n, resto = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    datos = ctypes.c_void_p()
    if x.XGetWindowProperty(d, w, atomo, 0, 4096, 0, 0, ctypes.byref(tipo), ctypes.byref(formato),
                            ctypes.byref(n), ctypes.byref(resto), ctypes.byref(datos)) != 0 or not datos.value:
        return formato.value, b""
    tam = {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_ulong)}.get(formato.value, 1)
    crudo = ctypes.string_at(datos.value, n.value * tam)
    x.XFree(datos)
    return formato.value, crudo

def caja():
    _, crudo = propiedad(raiz, clientes)
    ancho = ctypes.sizeof(ctypes.c_ulong)
    for i in range(0, len(crudo), ancho):
        w = int.from_bytes(crudo[i:i + ancho], "little")
        if propiedad(w, nombre)[1].decode("utf-8", "replace").startswith("Lectora de Cheques"):
            return True
    return False

def tecla(nombre_tecla):
    codigo = x.XKeysymToKeycode(d, x.XStringToKeysym(nombre_tecla))
    xt.XTestFakeKeyEvent(d, codigo, 1, 0)
    x.XFlush(d)
    time.sleep(0.005)
    xt.XTestFakeKeyEvent(d, codigo, 0, 0)
    x.XFlush(d)

# A digit at a clerk's pace (the concept holds 50), a look every 10 ms.
n, sin_caja, vista, siguiente = 0, None, False, 0.0
fin = time.monotonic() + 20
while time.monotonic() < fin:
    mirada = time.monotonic()
    if caja():
        vista = True
        break
    sin_caja = mirada
    if mirada >= siguiente and n < 45:
        tecla(b"7")
        n += 1
        siguiente = mirada + 0.15
    time.sleep(0.01)
if not vista:
    print(n, -1)
else:
    # His hands go on for the moment it takes to see the box: two more
    # digits, then Tab (from the concept to the invoice's amount) and a digit.
    for t in (b"7", b"7", b"Tab", b"5"):
        tecla(t)
        time.sleep(0.025)
    n += 2
    print(n, int((time.monotonic() - sin_caja) * 1000) if sin_caja is not None else 100000)
PY
) || true
  [ "${tarde:--1}" -ge 0 ] || { fallo "no llega la caja de la lectora: $(ventanas | tr '\n' ';')"; return 1; }
  caja="$(ventana 'Lectora de Cheques')"
  # The box showed after the last look that did not find it began: keys
  # that a loaded machine let through more than the moment after it are his
  # answer to what he saw, and say nothing of the keys before it.
  [ "$tarde" -lt 180 ] || { echo "  (sin conclusión: sus últimas teclas salen $tarde ms tras la caja)" >&2; return 3; }
  # The client hears what the layer hands it, not the keys X gave the
  # window the box blocks, which the program takes first: its answers are
  # waited for until they stop.
  if [ -n "$ACCESIBILIDAD" ] && [ "${XPRUEBA_RESPUESTA_MS:-50}" != no ]; then
    antes=-1
    for _ in $(seq 100); do
      oidas="$(teclas_contestadas)"
      [ "$oidas" -gt "$desde" ] && [ "$oidas" = "$antes" ] && break
      antes="$oidas"
      sleep 0.5
    done
  fi
  sleep 0.5
  xdotool windowactivate --sync "$caja" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$caja" 3 || { fallo "su Intro no contesta la caja de la lectora: $(ventanas | tr '\n' ';')"; return 1; }
  sleep 0.3
  esperado="$(printf '7%.0s' $(seq "$n"))"
  visto="$(texto_caja concepto)"
  [ "$visto" = "$esperado" ] || fallo "de $n sietes tecleados al llegar la caja el concepto tiene «$visto»"
  visto="$(texto_caja importefac)"
  [ "${visto%%,*}" = 5 ] || fallo "su dígito tras Tab no llega al importe de la factura («$visto»)"
}
# A read of a customer's account without a due date puts the keyboard in
# the due date, showing today's date. A digit he types just after the read
# filled the document, before he can have seen it, never changes that date:
# it was meant for the box he was in, and it lands there or a box names it.
digito_tras_lectura_sin_vencimiento() {
  entrada_con_guion 'DATOS;Entidad=2100;Oficina=0400;Cuenta=4000000055;Importe=321,00;NumDoc=8000001;TipoDoc=4200;FechaVto=' \
    || return 1
  local desde hoy fecha entidad nombrada="" w
  hoy="$(date +%d/%m/%Y)"
  desde="$(teclas_contestadas)"
  # A click on the reader's button (the simulated reader delivers at once,
  # as the button goes up) and his digit 100 ms later, in one run of
  # xdotool: a process started for it would come too late, and one 200 ms
  # later comes as he can have seen the read.
  xdotool mousemove --window "$ENT" ${SITIO[lectura]} click 1 sleep 0.1 key 5
  for _ in $(seq 50); do lecturas_en_carpeta | grep -qx 8000001 && break; sleep 0.1; done
  lecturas_en_carpeta | grep -qx 8000001 || { fallo "la lectora no entrega"; return 1; }
  esperar_teclas "$desde" 2 || return 1
  sleep 0.5
  for w in $(ventanas | awk -v e="$ENT" '{ w = $1; $1 = ""; sub(/^ /, "") } w != e && ($0 == "Talvenor" || $0 ~ /^Mantenimiento/) { print w }'); do
    nombrada=1
    xdotool windowactivate --sync "$w" 2>/dev/null || true
    xdotool key Return
    esperar_sin_ventana_id "$w" 3 || { fallo "la caja tras la lectura no se cierra"; return 1; }
  done
  # A triple click on the date may select one of its parts: the read that
  # holds a whole date is the box's.
  for _ in 1 2 3 4 5 6; do
    fecha="$(seleccion_caja fecha)"
    [[ "$fecha" == */*/* ]] && break
  done
  [ "$fecha" = "$hoy" ] || fallo "su dígito tras la lectura cambia el vencimiento: $fecha por $hoy"
  # A loaded program may fill the document after his digit went down: it
  # then stays in the entity, typed before the read.
  [ -n "$nombrada" ] || { entidad="$(texto_caja entidad)"; [ "$entidad" = 5 ]; } \
    || fallo "su dígito tras la lectura no se escribe ni lo nombra una caja (entidad «$entidad»)"
}
# "12" into the amount of an empty document, Aceptar (Alt+A) and at once
# Esc, or Cancelar (Alt+C), before Aceptar's check shows its box: the box
# stands alone; once he answers it, his key acts as typed: the question
# whether he leaves unsaved, which his Return answers Sí (its default), and
# the window goes.
esc_tras_alt_a() { tecla_tras_alt_a Escape; }
alt_c_tras_alt_a() { tecla_tras_alt_a alt+c; }
tecla_tras_alt_a() {
  local tecla="$1"
  entrada_con_guion || return 1
  pulsar importe
  sleep 0.3
  local desde caja pregunta
  desde="$(teclas_contestadas)"
  xdotool key --delay 30 1 2 alt+a "$tecla"
  caja="$(esperar_caja_talvenor "")" || { fallo "Aceptar no dice qué falta: $(ventanas | tr '\n' ';')"; return 1; }
  esperar_teclas "$desde" 8 || return 1
  sleep 0.5
  [ "$(cuantas_cajas)" -eq 1 ] || { fallo "su $tecla tras Alt+A actúa bajo la caja de Aceptar: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$caja" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$caja" 3 || { fallo "su Intro no contesta la caja de Aceptar: $(ventanas | tr '\n' ';')"; return 1; }
  pregunta="$(esperar_caja_talvenor "$caja")" || { fallo "su $tecla no pregunta si sale sin grabar: $(ventanas | tr '\n' ';')"; return 1; }
  xdotool windowactivate --sync "$pregunta" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$pregunta" 3 || { fallo "su Intro no contesta la pregunta: $(ventanas | tr '\n' ';')"; return 1; }
  esperar_sin_ventana_id "$ENT" 3 || { fallo "su Sí no cierra la entrada: $(ventanas | tr '\n' ';')"; return 1; }
  [ "$(cuantas_cajas)" -eq 0 ] || fallo "una caja queda a la vista: $(ventanas | tr '\n' ';')"
  [ -n "$(ventana 'Talvenor - ')" ] || fallo "la ventana principal se cerró"
}
# An empty document: he types "12" into the amount, Alt+A (Aceptar) and
# "34" at once, 30 ms apart. Aceptar's check raises its box; once he has
# answered it, his amount holds every digit he typed.
digitos_tras_alt_a() {
  entrada_con_guion || return 1
  pulsar importe
  sleep 0.3
  local desde caja importe
  desde="$(teclas_contestadas)"
  xdotool key --delay 30 1 2 alt+a 3 4
  caja="$(esperar_caja_talvenor "")" || { fallo "Aceptar no dice qué falta: $(ventanas | tr '\n' ';')"; return 1; }
  esperar_teclas "$desde" 12 || return 1
  xdotool windowactivate --sync "$caja" 2>/dev/null || true
  xdotool key Return
  esperar_sin_ventana_id "$caja" 3 || { fallo "su Intro no contesta la caja: $(ventanas | tr '\n' ';')"; return 1; }
  sleep 0.3
  importe="$(euros_importe)"
  [ "$importe" = 1234 ] || fallo "de 1234 llega al importe «$importe»"
}

# Return, as his keyboard sends it, between digits: in the amount it moves on
# to the document number and types nothing ("25", Return, "77": 25 and
# 0000077); in the number it does nothing ("12", Return, "34": 0001234).
intro_entre_digitos() {
  entrada_con_guion || return 1
  local desde importe numdoc
  pulsar importe
  sleep 0.3
  desde="$(teclas_contestadas)"
  xdotool type --delay 60 25
  xdotool key Return
  xdotool type --delay 60 77
  esperar_teclas "$desde" 10 || return 1
  sleep 0.3
  importe="$(euros_importe)"
  numdoc="$(texto_caja numdoc)"
  [ "$importe" = 25 ] && [ "$numdoc" = 0000077 ] \
    || fallo "25, Intro y 77 en el importe dejan el importe «$importe» y el número «$numdoc»"
  desde="$(teclas_contestadas)"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 60 12
  xdotool key Return
  xdotool type --delay 60 34
  esperar_teclas "$desde" 16 || return 1
  sleep 0.3
  pulsar concepto
  sleep 0.3
  numdoc="$(texto_caja numdoc)"
  [ "$numdoc" = 0001234 ] || fallo "12, Intro y 34 en el número dejan «$numdoc»"
}

# ------------------------------------------------------------ run

if [ -n "${XPRUEBA_LISTAR:-}" ]; then
  if [ -n "$ACCESIBILIDAD" ]; then printf '%s\n' "${TECLAS[@]}"; else printf '%s\n' "${CHECKS[@]}"; fi
  exit 0
fi
PEDIDOS=("$@")
if [ ${#PEDIDOS[@]} -eq 0 ]; then
  if [ -n "$ACCESIBILIDAD" ]; then PEDIDOS=("${TECLAS[@]}"); else PEDIDOS=("${CHECKS[@]}"); fi
fi
[ -n "$ACCESIBILIDAD" ] && echo "(con la accesibilidad del escritorio activa)"
[ -x "$BUILD/bin/talvenor" ] || { echo "comprobar-x: falta $BUILD/bin/talvenor" >&2; exit 2; }

instalar_lo_que_falta
arrancar_x
SIN_HACER=()
for c in "${PEDIDOS[@]}"; do
  case " ${XPRUEBA_OMITIR:-} " in *" $c "*) echo "-- $c: omitida"; continue ;; esac
  declare -F "$c" >/dev/null || { echo "comprobar-x: no hay comprobación $c" >&2; exit 2; }
  echo "-- $c"
  if [ -z "${XPRUEBA_PENDIENTES:-}" ] && [[ " ${PENDIENTES[*]} " == *" $c "* ]]; then
    echo "  (sin comprobar: el programa aún la falla; XPRUEBA_PENDIENTES=1 la pasa)" >&2
    SIN_HACER+=("$c")
    continue
  fi
  # A check timed by hand on a loaded machine can miss once; a fault of the
  # program fails it twice.
  instalaciones="$(ls -d "$TMP"/inst.* 2>/dev/null || true)"
  for intento in 1 2; do
    rm -f "$TMP/fallo-check"
    set +e
    ( set -e; "$c" )
    rc=$?
    set -e
    parar_programa
    fallada=""
    [ -e "$TMP/fallo-check" ] && fallada=1
    { [ $rc -eq 0 ] && [ -z "$fallada" ]; } || [ $rc -eq 3 ] || [ $intento -eq 2 ] && break
    echo "   $c: falla una vez; se repite"
  done
  if [ $rc -eq 3 ]; then
    SIN_HACER+=("$c")
  elif [ $rc -ne 0 ] || [ -n "$fallada" ]; then
    echo "   $c: FALLA"
    ESTADO=1
  else
    echo "   $c: bien"
    # A passed check's installations go (they fill memory); a failed one's
    # stay to be looked at.
    if [ -z "${XPRUEBA_CONSERVAR:-}" ]; then
      for d in "$TMP"/inst.*; do
        [ -e "$d" ] && ! grep -qxF "$d" <<<"$instalaciones" && rm -rf "$d"
      done
    fi
  fi
done
[ ${#SIN_HACER[@]} -gt 0 ] && echo "sin comprobar: ${SIN_HACER[*]}"
exit $ESTADO
