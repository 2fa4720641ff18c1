#!/usr/bin/env bash
# A throwaway mosquitto broker on loopback ports, for the tests and the
# benchmarks. Run as root, the broker runs as the user "mosquitto" (or
# "nobody").
#
#   mosquitto.sh prepara DIR PORTA PORTA_TLS PORTA_ALTRO_NOME
#       DIR/mosquitto.conf with three listeners on 127.0.0.1, all with the
#       login "ztr" / "segreta" (DIR/passwd): PORTA plain, PORTA_TLS with a
#       certificate for localhost and 127.0.0.1, PORTA_ALTRO_NOME with one
#       for another host name, both from the CA DIR/ca.crt; DIR/altra-ca.crt
#       is an unrelated CA; DIR/password (mode 0600) the client's password.
#   mosquitto.sh avvia DIR [PID]
#       starts the broker of DIR and waits until its ports listen; with PID,
#       the broker is stopped when that process ends.
#   mosquitto.sh ferma DIR [-9]
#       stops it (with -9 at once, as a crash would).
#   mosquitto.sh ferma-tutti
#       stops every broker started since ZTR_MOSQUITTO_RESTI was set (a
#       folder where each start leaves its pid file).
set -euo pipefail

utente_broker() {
    if getent passwd mosquitto >/dev/null; then echo mosquitto; else echo nobody; fi
}

prepara() {
    local dir=$1 porta=$2 porta_tls=$3 porta_altro=$4
    mkdir -p "$dir"
    cd "$dir"
    local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
    openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.crt -days 2 -subj "/CN=ztr test CA" 2>/dev/null
    openssl req -x509 "${ec[@]}" -keyout altra-ca.key -out altra-ca.crt -days 2 -subj "/CN=other CA" 2>/dev/null
    local nome san
    for nome in server altro; do
        if [ $nome = server ]; then san="DNS:localhost,IP:127.0.0.1"; else san="DNS:elsewhere.invalid"; fi
        openssl req "${ec[@]}" -keyout $nome.key -out $nome.csr -subj "/CN=${san%%,*}" 2>/dev/null
        printf 'subjectAltName=%s\n' "$san" > $nome.ext
        openssl x509 -req -in $nome.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile $nome.ext -out $nome.crt 2>/dev/null
    done
    rm -f passwd
    touch passwd && chmod 600 passwd
    mosquitto_passwd -b passwd ztr segreta
    printf 'segreta\n' > password
    chmod 600 password
    {
        echo "per_listener_settings true"
        echo "persistence false"
        echo "log_dest file $dir/broker.log"
        echo "log_type error"
        echo "log_type warning"
        echo "log_type notice"
        echo "max_queued_messages 0"
        local p cert
        for p in "$porta:" "$porta_tls:server" "$porta_altro:altro"; do
            echo "listener ${p%%:*} 127.0.0.1"
            echo "allow_anonymous false"
            echo "password_file $dir/passwd"
            cert=${p#*:}
            if [ -n "$cert" ]; then
                echo "cafile $dir/ca.crt"
                echo "certfile $dir/$cert.crt"
                echo "keyfile $dir/$cert.key"
            fi
        done
    } > mosquitto.conf
    echo "$porta $porta_tls $porta_altro" > porte
    if [ "$(id -u)" -eq 0 ]; then
        local u
        u=$(utente_broker)
        chmod 755 "$dir"
        chown "$u" passwd ./*.key mosquitto.conf
        touch broker.log && chown "$u" broker.log
    fi
}

in_ascolto() {
    local porta
    for porta in $(cat "$1/porte"); do
        (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null || return 1
    done
}

avvia() {
    local dir=$1 osservato=${2:-}
    local cmd=(mosquitto -c "$dir/mosquitto.conf")
    if [ "$(id -u)" -eq 0 ]; then
        local u
        u=$(utente_broker)
        cmd=(setpriv --reuid="$u" --regid="$(id -g "$u")" --clear-groups "${cmd[@]}")
    fi
    "${cmd[@]}" </dev/null >>"$dir/broker.out" 2>&1 &
    local pid=$!
    echo $pid > "$dir/mosquitto.pid"
    if [ -n "${ZTR_MOSQUITTO_RESTI:-}" ] && [ -d "$ZTR_MOSQUITTO_RESTI" ]; then
        ln -sf "$dir/mosquitto.pid" "$ZTR_MOSQUITTO_RESTI/$pid"
    fi
    if [ -n "$osservato" ]; then
        # Stops the broker when the process that asked for it is gone.
        ( while kill -0 "$osservato" 2>/dev/null && kill -0 $pid 2>/dev/null; do sleep 1; done
          kill -9 $pid 2>/dev/null || true ) </dev/null >/dev/null 2>&1 &
    fi
    local i
    for i in $(seq 1 100); do
        if in_ascolto "$dir"; then return 0; fi
        if ! kill -0 $pid 2>/dev/null; then break; fi
        sleep 0.05
    done
    echo "mosquitto did not start:" >&2
    cat "$dir/broker.out" "$dir/broker.log" >&2 2>/dev/null || true
    return 1
}

ferma() {
    local dir=$1 segnale=${2:--15}
    [ -f "$dir/mosquitto.pid" ] || return 0
    local pid
    pid=$(cat "$dir/mosquitto.pid")
    kill "$segnale" "$pid" 2>/dev/null || true
    local i
    for i in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/mosquitto.pid"
    if [ -n "${ZTR_MOSQUITTO_RESTI:-}" ]; then rm -f "$ZTR_MOSQUITTO_RESTI/$pid"; fi
}

ferma_tutti() {
    [ -n "${ZTR_MOSQUITTO_RESTI:-}" ] && [ -d "$ZTR_MOSQUITTO_RESTI" ] || return 0
    local f pid dir
    for f in "$ZTR_MOSQUITTO_RESTI"/*; do
        [ -L "$f" ] || continue
        pid=$(basename "$f")
        dir=$(dirname "$(readlink "$f")")
        # Only that broker, not whatever may have its number now.
        if tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF "mosquitto -c $dir/mosquitto.conf"; then
            kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$f"
    done
    rmdir "$ZTR_MOSQUITTO_RESTI" 2>/dev/null || true
}

case "${1:-}" in
    prepara) shift; prepara "$@" ;;
    avvia) shift; avvia "$@" ;;
    ferma) shift; ferma "$@" ;;
    ferma-tutti) ferma_tutti ;;
    *) echo "usage: $0 prepara|avvia|ferma|ferma-tutti ..." >&2; exit 2 ;;
esac
