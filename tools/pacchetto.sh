#!/usr/bin/env bash
# Builds the Debian package of ztr from a build tree:
#   bash tools/pacchetto.sh [BUILD_DIR [OUTPUT_DIR]]   (defaults: build, BUILD_DIR)
# The program folder goes under /opt/ztr without archives (each user's own
# folder gets them at its first start, see install/pacchetto/ztr), the
# launchers to /usr/bin, a desktop entry, its icon, the AppStream metadata,
# the manual pages, copyright and changelog under /usr/share.
# Prints the path of the package.
set -euo pipefail
sorgenti=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$sorgenti/build}" && pwd)
uscita=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)

versione=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architettura=$(dpkg --print-architecture)
# The tree is laid out as debian/ztr of a scratch source folder, where
# dpkg-shlibdeps expects it.
lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
radice="$lavoro/debian/ztr"
mkdir -p "$radice"
chmod 755 "$radice"
printf 'Source: ztr\n\nPackage: ztr\nArchitecture: any\n' > "$lavoro/debian/control"

opt="$radice/opt/ztr"
cmake --install "$build" --prefix "$opt" --strip >/dev/null
# No archive password and no templates made with it in the package.
rm -f "$opt/Archivi/Chiave.stp" "$opt"/Archivi/*.orv
install -m 755 -s "$build/tools/ztr-modelli" "$opt/ztr-modelli"
pacchetto_src="$sorgenti/install/pacchetto"
# The launchers: ztr and ztr-report on the user's own program folder; the
# simulator as it is.
install -D -m 755 "$pacchetto_src/ztr" "$radice/usr/bin/ztr"
ln -s ztr "$radice/usr/bin/ztr-report"
ln -s /opt/ztr/ztr-sim "$radice/usr/bin/ztr-sim"
install -D -m 644 "$pacchetto_src/ztr.desktop" "$radice/usr/share/applications/ztr.desktop"
install -D -m 644 "$pacchetto_src/ztr.svg" "$radice/usr/share/icons/hicolor/scalable/apps/ztr.svg"
install -D -m 644 "$pacchetto_src/org.ztr_project.ztr.metainfo.xml" \
    "$radice/usr/share/metainfo/org.ztr_project.ztr.metainfo.xml"

# Documentation: copyright, changelog and the manual pages (ztr-report and
# ztr-sim from their --help).
doc="$radice/usr/share/doc/ztr"
man="$radice/usr/share/man/man1"
install -d -m 755 "$doc" "$man"
install -m 644 "$pacchetto_src/copyright" "$doc/copyright"
gzip -9n < "$pacchetto_src/changelog" > "$doc/changelog.gz"
gzip -9n < "$pacchetto_src/ztr.1" > "$man/ztr.1.gz"
data=$(date -u -d "@$(stat -c %Y "$pacchetto_src/changelog")" '+%B %Y')
manuale() {   # program, one-line summary
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
        help2man -N --version-string="$versione" -n "$2" \
        --include=<(printf '[SEE ALSO]\n.BR ztr (1)\n') "$opt/$1" 2>/dev/null \
        | sed "s/^\.TH \([^ ]*\) \"1\" \"[^\"]*\"/.TH \1 \"1\" \"$data\"/" | gzip -9n > "$man/$1.1.gz"
}
manuale ztr-report "event search and export of the ztr program folder"
manuale ztr-sim "simulator of the ZTR multiprotocol interface"
install -D -m 644 "$pacchetto_src/lintian-overrides" "$radice/usr/share/lintian/overrides/ztr"
find "$radice/usr/share" -type d -exec chmod 755 {} +

# Dependencies: the packages of the shared libraries the programs use, as
# dpkg-shlibdeps finds them; with the plugins loaded at run time (the
# platforms: xcb, offscreen), Qt's own translations and the listings' font.
mkdir -p "$radice/DEBIAN"   # how dpkg-shlibdeps knows the package tree
dipendenze=$(cd "$lavoro" && dpkg-shlibdeps -O debian/ztr/opt/ztr/ztr debian/ztr/opt/ztr/ztr-sim \
    debian/ztr/opt/ztr/ztr-report debian/ztr/opt/ztr/ztr-report-completo debian/ztr/opt/ztr/ztr-modelli \
    | sed -n 's/^shlibs:Depends=//p')
dipendenze="$dipendenze, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation"
# The .xls writer opens libgsf at run time, out of dpkg-shlibdeps' sight: the
# package holding the SONAME the build was configured with.
gsf=$(sed -n 's/^ZTR_GSF_SONAME:[A-Z]*=//p' "$build/CMakeCache.txt")
gsf_pacchetto=""
if [ -n "$gsf" ]; then
    gsf_pacchetto=$( { dpkg -S "*/$gsf" 2>/dev/null || true; } \
        | sed -n "s|^\([^:, ]*\)\(:[a-z0-9]*\)\?: .*/${gsf//./\\.}\$|\1|p" | sort -u)
fi
if [ -z "$gsf_pacchetto" ] || [ "$(printf '%s\n' "$gsf_pacchetto" | wc -l)" -ne 1 ]; then
    echo "pacchetto.sh: no single package holds the library '${gsf:-ZTR_GSF_SONAME missing in $build/CMakeCache.txt}'" >&2
    exit 1
fi
dipendenze="$dipendenze, $gsf_pacchetto"

cat > "$radice/DEBIAN/control" <<CONTROL
Package: ztr
Version: $versione
Architecture: $architettura
Maintainer: ztr team <ztr@ztr-project.org>
Section: misc
Priority: optional
Homepage: https://ztr-project.org/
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
