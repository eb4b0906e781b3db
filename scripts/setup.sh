#!/usr/bin/env bash
# Installs the Debian packages the app, its tests, the sample server and CI's fuzzing need; does nothing when
# all are there.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev libqt6sql6-sqlite qt6-svg-dev
    libmpv-dev libcpp-httplib-dev libsqlite3-dev sqlite3
    libjpeg62-turbo-dev libpng-dev libbenchmark-dev libsimdjson-dev libfontconfig-dev
    fonts-inter ffmpeg xvfb xauth
    clang libclang-rt-14-dev llvm
)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
