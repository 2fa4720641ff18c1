#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server for the tests, in a folder of its own:
#   pg_prova.sh avvia DIR     initdb into DIR/dati, start on a free loopback port
#   pg_prova.sh ferma DIR     stop it and remove DIR
#   pg_prova.sh uccidi DIR    stop it at once, as a crash would (immediate)
#   pg_prova.sh riavvia DIR   start it again after uccidi
# The server runs as an unprivileged user when called as root (the
# "postgres" user of the Debian package, else a system user made for it).
# DIR/porta holds the port; its socket is in DIR; the superuser "postgres"
# logs in there without a password, the role "ztr_sito" (password in
# DIR/password) over TCP with scram-sha-256.
set -euo pipefail
azione=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || dirname "$(command -v pg_ctl)")

utente() {
  if [ "$(id -u)" -ne 0 ]; then id -un; return; fi
  if ! id postgres >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin postgres
  fi
  echo postgres
}

come() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$(cat "$dir/utente")" -- "$@"; else "$@"; fi
}

porta_libera() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

avvia() {
  "$bin/pg_ctl" -D "$dir/dati" -l "$dir/server.log" -w -t 30 \
    -o "-p $(cat "$dir/porta") -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
}

case "$azione" in
avvia)
  mkdir -p "$dir"
  utente >"$dir/utente"
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown "$(cat "$dir/utente")" "$dir"
  porta_libera >"$dir/porta"
  echo "prova-$RANDOM$RANDOM" >"$dir/password"
  come "$bin/initdb" -D "$dir/dati" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  bin=$bin dir=$dir come bash -c "$(declare -f avvia); avvia"
  come "$bin/psql" -h "$dir" -p "$(cat "$dir/porta")" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
    -c "CREATE ROLE ztr_sito LOGIN PASSWORD '$(cat "$dir/password")'" >/dev/null
  ;;
uccidi)
  come "$bin/pg_ctl" -D "$dir/dati" -m immediate -w stop >/dev/null
  ;;
riavvia)
  bin=$bin dir=$dir come bash -c "$(declare -f avvia); avvia"
  ;;
ferma)
  if [ -f "$dir/dati/postmaster.pid" ]; then come "$bin/pg_ctl" -D "$dir/dati" -m fast -w stop >/dev/null || true; fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 avvia|ferma|uccidi|riavvia DIR" >&2
  exit 2
  ;;
esac
