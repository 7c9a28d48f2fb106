#!/usr/bin/env bash
# Installs JUCE from a source tarball (JUCE-<version>/... inside) into a folder, after
# checking the tarball's SHA-256, and prints the folder of its CMake package:
#
#   bash scripts/install-juce.sh TARBALL SHA256 PREFIX
#
# Does nothing but print that folder when PREFIX already holds an install of the same
# tarball.
set -euo pipefail

if [[ $# -ne 3 ]]; then
    echo "usage: install-juce.sh TARBALL SHA256 PREFIX" >&2
    exit 2
fi
tarball="$1"
wanted="$2"
prefix="$3"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
jobs="$(getconf _NPROCESSORS_ONLN)"

if command -v sha256sum > /dev/null; then
    actual="$(sha256sum "$tarball" | cut -d ' ' -f 1)"
else
    actual="$(shasum -a 256 "$tarball" | cut -d ' ' -f 1)"
fi
if [[ "$actual" != "$wanted" ]]; then
    echo "install-juce: $tarball has SHA-256 $actual, not $wanted" >&2
    exit 1
fi

name="$(basename "$tarball" .tar.gz)"       # JUCE-<version>
package="$prefix/lib/cmake/$name"
stamp="$prefix/.installed-from"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$actual" && -f "$package/JUCEConfig.cmake" ]]; then
    echo "$package"
    exit 0
fi

# The source and JUCE's own build lie beside the install, all under one build folder.
work="$(dirname "$prefix")/$name-work"
rm -rf "$work" "$stamp"
mkdir -p "$work"
tar -xzf "$tarball" -C "$work"
{
    cmake -S "$work/$name" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_INSTALL_PREFIX="$prefix"
    cmake --build "$work/build" --target install --parallel "$jobs"
} >&2
if [[ ! -f "$package/JUCEConfig.cmake" ]]; then
    echo "install-juce: the install holds no $package/JUCEConfig.cmake" >&2
    exit 1
fi
rm -rf "$work"
echo "$actual" > "$stamp"
echo "$package"
