#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the test suite need and the machine lacks. Run as a
# normal user, it asks for root (through sudo) only when a package is missing.
set -euo pipefail

packages=(
    g++ clang clang-format libclang-rt-14-dev cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev libx11-dev libxcb1-dev oxygen-icon-theme adwaita-icon-theme
    xvfb
    libcrypto++-dev zlib1g-dev libbz2-dev
    python3 zip unzip openssl pwgen poppler-utils fonts-dejavu-core
    desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl libglib2.0-bin
    witalian hunspell-it wbritish whitakers-words-data
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
