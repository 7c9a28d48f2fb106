#!/usr/bin/env bash
# Counts the instructions the processor's processBlock executes per output frame and per
# voice, under callgrind, while quorind-render plays 16 held keys of the start-up sound.
# Unlike timings, the count does not depend on what else the machine is doing.
#
# Usage: scripts/count-instructions.sh [--mode 0..3] [--seconds S] [--sample-rate HZ]
#                                       [--block N] [--build DIR] [--keep FILE]
# Mode 0 is Full (the default here), 1 Optimal, 2 CPU Saver, 3 Ultra Saver. --keep copies
# callgrind's output to FILE for callgrind_annotate.
set -euo pipefail

mode=0
seconds=1
sample_rate=48000
block=256
build_dir="$(cd "$(dirname "$0")/.." && pwd)/build"
voices=16
keep=""

while [[ $# -gt 0 ]]; do
    case "$1" in
        --mode) mode="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --sample-rate) sample_rate="$2"; shift 2 ;;
        --block) block="$2"; shift 2 ;;
        --build) build_dir="$2"; shift 2 ;;
        --keep) keep="$2"; shift 2 ;;
        *) echo "count-instructions: unknown argument $1" >&2; exit 2 ;;
    esac
done

if [[ ! "$mode" =~ ^[0-3]$ ]]; then
    echo "count-instructions: --mode takes 0, 1, 2 or 3" >&2
    exit 2
fi

render="$build_dir/host/quorind-render"
if [[ ! -x "$render" ]]; then
    echo "count-instructions: $render not found; build the quorind-render target first" >&2
    exit 1
fi
command -v valgrind > /dev/null || { echo "count-instructions: valgrind is missing (scripts/setup.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The processor reads the user's preset folder: give it an empty one.
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME

# A format 0 MIDI file: the 16 keys struck at once on channel 1 and held to the end.
{
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0'
    printf 'MTrk\x00\x00\x00\x44'
    for key in 24 2b 30 34 37 3b 3c 3e 40 43 45 47 48 4c 4f 54; do
        printf "\\x00\\x90\\x$key\\x64"
    done
    printf '\x00\xff\x2f\x00'
} > "$work/keys.mid"

# The start-up sound's state with the performance mode replaced (same length, so the
# blob's size field stays right).
"$render" --seconds 0.01 --out "$work/state.wav" --state-out "$work/default.state" > /dev/null
LC_ALL=C sed "s/id=\"performanceMode\" value=\"[0-3]\.0\"/id=\"performanceMode\" value=\"$mode.0\"/" \
    "$work/default.state" > "$work/mode.state"

valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='*QuorindHalvoAudioProcessor::processBlock*' \
    "$render" --midi "$work/keys.mid" --state-in "$work/mode.state" --seconds "$seconds" \
    --sample-rate "$sample_rate" --block "$block" --out "$work/keys.wav" > /dev/null 2> "$work/valgrind.log" \
    || { cat "$work/valgrind.log" >&2; exit 1; }

if [[ -n "$keep" ]]; then cp "$work/callgrind.out" "$keep"; fi

instructions=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p; s/^summary: *\([0-9]*\).*/\1/p' "$work/callgrind.out" | head -n 1)
frames=$(awk -v s="$seconds" -v r="$sample_rate" 'BEGIN { printf "%.0f", int(s * r + 0.5) }')

awk -v i="$instructions" -v f="$frames" -v v="$voices" -v m="$mode" -v r="$sample_rate" -v b="$block" 'BEGIN {
    split("Full,Optimal,CPU Saver,Ultra Saver", names, ",")
    printf "%s, %d held keys, %d Hz, %d-sample blocks, %d frames\n", names[m + 1], v, r, b, f
    printf "processBlock instructions: %.0f\n", i
    printf "per output frame: %.0f\n", i / f
    printf "per output frame per voice: %.0f\n", i / f / v
}'
