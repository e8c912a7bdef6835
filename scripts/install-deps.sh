#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Orvel needs.
# Does nothing when all of them are present; runs `apt-get update` once otherwise.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git patch clang-format
    juce-modules-source
    libfftw3-dev libarmadillo-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libfreetype-dev libfontconfig-dev libcurl4-openssl-dev libasound2-dev
    libgtest-dev googletest libbenchmark-dev libglib2.0-dev
    xvfb xauth locales
    libxrender-dev libxcomposite-dev libxtst-dev xcompmgr openbox clang
    fonts-open-sans fonts-font-awesome
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo_cmd apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${packages[@]}"
fi

# Number-text tests run under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
    if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | $sudo_cmd tee -a /etc/locale.gen >/dev/null
    fi
    $sudo_cmd locale-gen >/dev/null
fi
