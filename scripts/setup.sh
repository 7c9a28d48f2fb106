#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Quorind Halvo.
# Does nothing (not even an apt-get update) when everything is already there.
set -euo pipefail

packages=(
    juce-modules-source   # JUCE 7.0.5 and, through its dependencies, the X11/ALSA/GTK headers
    cmake
    ninja-build
    g++
    pkg-config
    ccache
    git                   # applies the framework patches (cmake/PatchedJuceModule.cmake)
    libfast-float-dev     # decimal number text, read exactly
    clang                 # with libc++, the standard library of Apple's toolchain:
    libc++-dev            # a test compiles the sources as the Audio Unit's build does
    libc++abi-dev
    libgtest-dev
    xvfb
    xauth                 # xvfb-run needs it; only recommended by xvfb
    valgrind              # scripts/count-instructions.sh
    exfatprogs            # a folder that ignores case, for the preset save tests
    exfat-fuse
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "Installing: ${missing[*]}"

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo > /dev/null; then
    as_root=(sudo)
else
    echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
