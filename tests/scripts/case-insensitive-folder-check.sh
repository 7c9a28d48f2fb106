#!/usr/bin/env bash
# Runs the tests of saves on a folder that ignores case on a real one: exFAT through FUSE,
# which keeps no inode numbers and which Linux does not flag as ignoring case, and the
# render command's test of the names a folder takes, there counted in UTF-16 units. Then the
# render command must refuse two outputs that differ only in case there, before rendering,
# on every run; write a name of 604 bytes that ext4 would refuse; and refuse a name with a
# character exFAT forbids before rendering.
# A loop device and a mount need root; without them (or the tools) the check is skipped.
#
#   bash case-insensitive-folder-check.sh TEST_PROGRAM RENDER_PROGRAM SCRATCH_DIR
set -euo pipefail

tests="$1"
render="$2"
scratch="$3"

skip() {
    echo "-- Skipped: $*"
    exit 0
}

fail() {
    echo "case-insensitive-folder-check: $*" >&2
    exit 1
}

[[ $(id -u) -eq 0 ]] || skip "mounting a file system needs root"
[[ -c /dev/fuse ]] || skip "no /dev/fuse"
for tool in mkfs.exfat mount.exfat-fuse losetup umount; do
    command -v "$tool" > /dev/null || skip "no $tool (Debian's exfatprogs and exfat-fuse)"
done

rm -rf "$scratch"
mkdir -p "$scratch/mount"
image="$scratch/exfat.img"
truncate -s 64M "$image"
mkfs.exfat "$image" > /dev/null

loop=""
cleanup() {
    umount "$scratch/mount" 2> /dev/null || true
    [[ -z "$loop" ]] || losetup -d "$loop" 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

loop="$(losetup -f --show "$image" 2> /dev/null)" || skip "no loop device could be had"
# To a file, not a pipe: the mount's daemon keeps its output open.
mount.exfat-fuse "$loop" "$scratch/mount" > /dev/null 2> "$scratch/mount.err" \
    || skip "the FUSE mount was refused: $(cat "$scratch/mount.err")"
# A mount that said yes and is not there would run the tests on the scratch folder's own disk.
mountpoint -q "$scratch/mount" || fail "mount.exfat-fuse succeeded, but nothing is mounted there"

# The tests the filter names, "Fixture.Name" a line; a filter that names none (a fixture
# renamed) fails the check rather than running nothing.
filter='CaseInsensitiveFileSystemTest.*:RenderOutputNameTest.*'
listing="$("$tests" --gtest_filter="$filter" --gtest_list_tests)" || fail "the test program listed no tests"
listed="$(awk '/^[^ ]/ { fixture = $1 } /^  [^ ]/ { print fixture $1 }' <<< "$listing" | sort)"
[[ -n "$listed" ]] || fail "no test matches $filter"

report="$scratch/report.xml"
output="$(TMPDIR="$scratch/mount" "$tests" --gtest_filter="$filter" --gtest_output="xml:$report" 2>&1)" || {
    echo "$output"
    exit 1
}
echo "$output"

# Each listed test ran to its end, none skipped (the folder ignores case) or left out: the
# report's cases that ran and completed are the listed ones, one for one.
[[ -f "$report" ]] || fail "the tests wrote no report"
completed="$(sed -n 's/^ *<testcase name="\([^"]*\)".* status="run" result="completed".* classname="\([^"]*\)".*/\2.\1/p' \
                 "$report" | sort)"
if [[ "$completed" != "$listed" ]]; then
    fail "the tests listed for $filter did not all run to completion:" \
         $'\nlisted:\n'"$listed"$'\nran and completed:\n'"${completed:-(none)}"
fi
echo "$(wc -l <<< "$listed" | tr -d ' ') tests of $filter ran on exFAT and passed"

outputs="$scratch/mount/outputs"
mkdir "$outputs"
# Again and again in one folder: a later run meets what the mount remembers of the earlier.
for run in 1 2 3; do
    status=0
    HOME="$scratch/mount" "$render" --out "$outputs/Take.wav" --state-out "$outputs/take.wav" --seconds 1 \
        > /dev/null 2>&1 || status=$?
    if [[ $status -ne 2 || -n "$(ls -A "$outputs")" ]]; then
        echo "case-insensitive-folder-check: quorind-render exited $status on Take.wav and take.wav" \
             "in run $run and left: $(ls -A "$outputs")" >&2
        exit 1
    fi
done
echo "quorind-render refused Take.wav and take.wav on exFAT in three runs and left nothing"

# Names as the card counts them: 200 three-byte characters are 604 bytes, 204 UTF-16 units.
# A folder of their own: for a second after a name is removed, the mount may still answer
# for a variant of it in another case, which a plain create there is refused for.
outputs="$scratch/mount/names"
mkdir "$outputs"
long_name="$(printf '\xe3\x81\x82%.0s' $(seq 200)).wav"
status=0
HOME="$scratch/mount" "$render" --out "$outputs/$long_name" --state-out "$outputs/take.state" --seconds 0.1 \
    > "$scratch/render.out" 2>&1 || status=$?
if [[ $status -ne 0 || ! -s "$outputs/$long_name" || ! -s "$outputs/take.state" ]]; then
    fail "quorind-render exited $status on a name of 204 UTF-16 units: $(cat "$scratch/render.out")"
fi
echo "quorind-render wrote a name of 604 bytes and 204 UTF-16 units on exFAT"

# A time in a name: exFAT forbids ':'. Refused as a usage error, before the inputs are read
# (the MIDI file named is not there), each output with the other in place.
for option in --out --state-out; do
    rm -f "$outputs"/*
    printf 'an earlier audio' > "$outputs/take.wav"
    printf 'an earlier state' > "$outputs/take.state"
    if [[ $option == --out ]]; then
        names=(--out "$outputs/take 12:30.wav" --state-out "$outputs/take.state")
    else
        names=(--out "$outputs/take.wav" --state-out "$outputs/take 12:30.state")
    fi
    status=0
    HOME="$scratch/mount" "$render" "${names[@]}" --midi "$scratch/none.mid" --seconds 1 > "$scratch/render.out" 2>&1 || status=$?
    if [[ $status -ne 2 ]] || ! grep -q "name is refused by folder $outputs" "$scratch/render.out" \
        || [[ "$(ls -A "$outputs" | tr '\n' ' ')" != "take.state take.wav " ]] \
        || [[ "$(cat "$outputs/take.wav")" != "an earlier audio" || "$(cat "$outputs/take.state")" != "an earlier state" ]]; then
        fail "quorind-render exited $status on ${option}'s name with ':' and left: $(ls -A "$outputs");" \
             "it said: $(cat "$scratch/render.out")"
    fi
done
echo "quorind-render refused a name with ':' on exFAT as either output, before reading its inputs"
