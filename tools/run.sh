#!/usr/bin/env bash
# Installs what is needed, builds, lays out the program folder in out/ and
# starts the program. Without a configured interface port it starts the
# interface simulator and maps COM1 to it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash install/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cmake --install build --prefix out >/dev/null
PROG="$PWD/out"
IMPOST="$PROG/Impost.stp"
# A fresh demo folder (no settings yet) gets demo users matching the
# simulator's codes, so that events show up in today's view within seconds.
if [ ! -e "$IMPOST" ] && [ ! -e "$PROG/Archivi/Anagrafico.orv" ] && command -v sqlcipher >/dev/null; then
  cp "$PROG/Archivi/Anagraficoorg.orv" "$PROG/Archivi/Anagrafico.orv"
  key=$(head -n1 "$PROG/Archivi/Chiave.stp" | tr -d '\r\n')
  {
    printf "PRAGMA key='%s';\nBEGIN;\n" "$key"
    for u in "12345|Rossi|Mario" "4711|Bianchi|Anna" "880021|Verdi|Luca" "999|Neri|Giulia"; do
      IFS='|' read -r code surname name <<< "$u"
      for type in TX DKS; do
        printf "INSERT INTO Utenti (Codice, Tipo, Cognome, Nome, Note) VALUES ('%s', '%s', '%s', '%s', 'Demo');\n" \
          "$code" "$type" "$surname" "$name"
      done
    done
    printf "COMMIT;\n"
  } | sqlcipher "$PROG/Archivi/Anagrafico.orv" >/dev/null
  : > "$PROG/.demo"
fi
"$PROG/ztr" --impostazioni
com=$(grep -a -m1 'COM=' "$IMPOST" 2>/dev/null | sed 's/.*COM=//; s/[[:space:]]//g' || true)
SIM_PID=""
if [ -z "$com" ] || [ "$com" = "0" ] || grep -aq "^COM${com}=$PROG/ztr-sim.tty" "$IMPOST" 2>/dev/null; then
  # Demo: the simulator plays the interface and sends a code every few
  # seconds; lines appended to out/ztr-sim.cmd are commands for it
  # (for example "silent on", "char 128", "R A 12345 X .").
  : > "$PROG/ztr-sim.cmd"
  "$PROG/ztr-sim" --link "$PROG/ztr-sim.tty" --codes 12345,4711,880021,999 \
      > "$PROG/ztr-sim.log" 2>&1 < <( (while sleep 4; do echo "random 1 1"; done) &
                                      tail -n 0 -F "$PROG/ztr-sim.cmd" 2>/dev/null) &
  SIM_PID=$!
  trap '[ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$PROG/ztr-sim.tty" ] && break; sleep 0.1; done
  if ! grep -aq '^COM1=' "$IMPOST" 2>/dev/null; then
    printf 'COM1=%s\r\n' "$PROG/ztr-sim.tty" >> "$IMPOST"
  fi
fi
# The demo folder opens today's events at start.
DEMO=()
if [ -n "$SIM_PID" ] && [ -e "$PROG/.demo" ]; then DEMO=(--eventi-odierni); fi
"$PROG/ztr" "${DEMO[@]}" "$@"
