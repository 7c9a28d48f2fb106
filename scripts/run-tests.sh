#!/usr/bin/env bash
# Sets up the machine, builds everything (plug-in formats included) in build/ and runs
# the test suite:
#
#   bash scripts/run-tests.sh [--build DIR] [CMAKE_OPTION...]
#
# --build names another build folder; the options go to the configuration (another JUCE:
# -DJUCE_DIR=<prefix>/lib/cmake/JUCE-<version>). QUORIND_JOBS caps the compilers and tests
# run at once (every processor by default).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
if [[ $# -ge 2 && "$1" == "--build" ]]; then
    build="$2"
    shift 2
fi
jobs="$(bash "$root/scripts/job-count.sh")"

bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUORIND_BUILD_TESTS=ON -DQUORIND_BUILD_PLUGIN_FORMATS=ON "$@"
cmake --build "$build" --parallel "$jobs"

cd "$build"
# Editor tests need a display; a virtual one keeps the run headless.
bash "$root/scripts/with-display.sh" ctest --output-on-failure --parallel "$jobs"
