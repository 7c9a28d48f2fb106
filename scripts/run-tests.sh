#!/usr/bin/env bash
# Sets up the machine, builds everything (plug-in formats included) in build/ and runs
# the test suite.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUORIND_BUILD_TESTS=ON -DQUORIND_BUILD_PLUGIN_FORMATS=ON
cmake --build "$build" --parallel "$jobs"

# Editor tests need a display; a virtual one keeps the run headless.
runner=()
if command -v xvfb-run > /dev/null; then
    runner=(xvfb-run -a)
fi

cd "$build"
"${runner[@]}" ctest --output-on-failure --parallel "$jobs"
