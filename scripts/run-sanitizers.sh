#!/usr/bin/env bash
# Builds the test suite with sanitizers and runs it. Run by hand; CI runs scripts/run-tests.sh.
#   run-sanitizers.sh [address]  AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitizers/
#   run-sanitizers.sh thread     ThreadSanitizer, in build-tsan/
# Further arguments go to ctest (for example -R PresetFileDialogs). QUORIND_JOBS caps the
# compilers and tests run at once (every processor by default).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(bash "$root/scripts/job-count.sh")"

mode="address"
if [[ $# -gt 0 && "$1" != -* ]]; then
    mode="$1"
    shift
fi

case "$mode" in
    address)
        build="$root/build-sanitizers"
        sanitizers="address,undefined"
        ;;
    thread)
        build="$root/build-tsan"
        sanitizers="thread"
        ;;
    *)
        echo "usage: $0 [address|thread] [ctest arguments...]" >&2
        exit 2
        ;;
esac

flags="-fsanitize=$sanitizers -fno-omit-frame-pointer"

bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUORIND_BUILD_TESTS=ON -DQUORIND_BUILD_PLUGIN_FORMATS=OFF -DQUORIND_TEST_TIMEOUT=1800 \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$sanitizers"
# Everything the build makes without the plug-in formats is something the suite runs: the
# test program, the render host and the benchmark programs a test starts.
cmake --build "$build" --parallel "$jobs"

cd "$build"

if [[ "$mode" == "thread" ]]; then
    # Any report fails the test that caused it; none is suppressed. The runtime maps its
    # shadow memory at fixed addresses, which some kernels' address randomisation collides
    # with; setarch -R turns the randomisation off for the test processes.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
    bash "$root/scripts/with-display.sh" setarch "$(uname -m)" -R ctest --output-on-failure --parallel "$jobs" "$@"
    exit
fi

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan-suppressions.txt"

# The framework opens the X11 library at run time and closes it before the leak check, which
# then cannot name it; preloading it (after the sanitizer runtime, which must come first)
# keeps it loaded. Only the test processes get the preload, not the virtual display.
# awk reads the whole listing: leaving early would end ldconfig with SIGPIPE, which
# pipefail turns into a failed run.
preload="$(gcc -print-file-name=libasan.so) $(ldconfig -p | awk '/libX11\.so\.6 / && ! found { print $NF; found = 1 }')"

bash "$root/scripts/with-display.sh" env LD_PRELOAD="$preload" ctest --output-on-failure --parallel "$jobs" "$@"
