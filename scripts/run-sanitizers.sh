#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitizers/ and runs it. Run by hand; CI runs scripts/run-tests.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitizers"
jobs="$(nproc)"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"

bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUORIND_BUILD_TESTS=ON -DQUORIND_BUILD_PLUGIN_FORMATS=OFF \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --parallel "$jobs" --target quorind-tests quorind-render

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan-suppressions.txt"

# The framework opens the X11 library at run time and closes it before the leak check, which
# then cannot name it; preloading it (after the sanitizer runtime, which must come first)
# keeps it loaded. Only the test processes get the preload, not the virtual display.
# awk reads the whole listing: leaving early would end ldconfig with SIGPIPE, which
# pipefail turns into a failed run.
preload="$(gcc -print-file-name=libasan.so) $(ldconfig -p | awk '/libX11\.so\.6 / && ! found { print $NF; found = 1 }')"

cd "$build"
xvfb-run -a env LD_PRELOAD="$preload" ctest --output-on-failure --parallel "$jobs" --timeout 900
