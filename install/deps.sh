#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-pdf-dev libqt6pdf6 libqt6pdfwidgets6
  libqt6svg6 qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
  libsqlcipher-dev sqlcipher sqlite3 libsodium-dev libgsf-1-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick
  fonts-liberation libxlsxwriter-dev
  poppler-utils python3-xlrd python3-openpyxl libreoffice-calc-nogui
  cups printer-driver-cups-pdf
  clang libclang-rt-14-dev
  postgresql-15 postgresql-client-15 libpq-dev openssl python3
  libmosquitto-dev mosquitto mosquitto-clients
  dbus-daemon appstream lintian help2man desktop-file-utils
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
