#!/usr/bin/env bash
# Runs the tests of saves on a folder that ignores case on a real one: exFAT through FUSE,
# which keeps no inode numbers and which Linux does not flag as ignoring case. Then the
# render command must refuse two outputs that differ only in case there, before rendering,
# on every run.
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
filter='CaseInsensitiveFileSystemTest.*'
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
