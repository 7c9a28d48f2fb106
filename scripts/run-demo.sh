#!/usr/bin/env bash
# Sets up the machine, builds the offline host in build/ and renders the built-in demo
# phrase through the instrument into build/quorind-demo.wav. QUORIND_JOBS caps the compilers
# run at once (every processor by default).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
jobs="$(bash "$root/scripts/job-count.sh")"

bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs" --target quorind-render

# Prints "Wrote <path>: <length>, <channels>, <rate>, peak ..., RMS ...".
"$build/host/quorind-render" --out "$build/quorind-demo.wav"
