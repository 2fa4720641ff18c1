#!/usr/bin/env bash
# Builds the Debian package of ztr from a build tree:
#   bash tools/pacchetto.sh [BUILD_DIR [OUTPUT_DIR]]   (defaults: build, BUILD_DIR)
# The program folder goes under /opt/ztr without archives (each user's own
# folder gets them at its first start, see install/pacchetto/ztr), the
# launcher to /usr/bin/ztr, a desktop entry and its icon under /usr/share.
# Prints the path of the package.
set -euo pipefail
sorgenti=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$sorgenti/build}" && pwd)
uscita=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)

versione=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architettura=$(dpkg --print-architecture)
radice=$(mktemp -d)
trap 'rm -rf "$radice"' EXIT
chmod 755 "$radice"

opt="$radice/opt/ztr"
cmake --install "$build" --prefix "$opt" --strip >/dev/null
# No archive password and no templates made with it in the package.
rm -f "$opt/Archivi/Chiave.stp" "$opt"/Archivi/*.orv
install -m 755 -s "$build/tools/ztr-modelli" "$opt/ztr-modelli"
install -D -m 755 "$sorgenti/install/pacchetto/ztr" "$radice/usr/bin/ztr"
install -D -m 644 "$sorgenti/install/pacchetto/ztr.desktop" "$radice/usr/share/applications/ztr.desktop"
install -D -m 644 "$sorgenti/install/pacchetto/ztr.svg" "$radice/usr/share/icons/hicolor/scalable/apps/ztr.svg"

# Dependencies: the packages that hold the libraries the programs name.
dipendenze=$(for f in "$opt/ztr" "$opt/ztr-sim" "$opt/ztr-report" "$opt/ztr-modelli"; do
        necessarie=$(objdump -p "$f" | awk '/NEEDED/ { print $2 }')
        ldd "$f" | awk '/=> \// { print $1, $3 }' | while read -r nome lib; do
            if grep -qxF "$nome" <<<"$necessarie"; then echo "$lib"; fi
        done
    done | sort -u | while read -r lib; do
        dpkg -S "$(readlink -f "$lib")" 2>/dev/null || dpkg -S "$lib" 2>/dev/null || true
    done | sed 's/:.*//; s/, /\n/g' | sort -u | paste -sd, | sed 's/,/, /g')
# Loaded at run time: the platform plugins (xcb, offscreen), Qt's own
# translations and the fonts.
dipendenze="$dipendenze, qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core"

mkdir -p "$radice/DEBIAN"
cat > "$radice/DEBIAN/control" <<CONTROL
Package: ztr
Version: $versione
Architecture: $architettura
Maintainer: ztr developers <ztr@localhost>
Section: misc
Priority: optional
Depends: $dipendenze
Installed-Size: $(du -sk "$radice" | cut -f1)
Description: companion program of the ZTR multiprotocol interface
 Logs every code received by the ZTR interface on a serial port as an event
 of a daily archive, identifies and checks the interface, and holds it
 enabled or disabled following weekly time bands and holidays.
 .
 The program is installed under /opt/ztr; the command ztr gives each user a
 program folder of their own in ~/.local/share/ztr. Serial devices need
 membership of the dialout group.
CONTROL

pacchetto="$uscita/ztr_${versione}_${architettura}.deb"
dpkg-deb --root-owner-group -Zxz -z1 --build "$radice" "$pacchetto" >/dev/null
echo "$pacchetto"
