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
mount.exfat-fuse "$loop" "$scratch/mount" > /dev/null 2>&1 || skip "the FUSE mount was refused"

output="$(TMPDIR="$scratch/mount" "$tests" --gtest_filter='CaseInsensitiveFileSystemTest.*' 2>&1)" || {
    echo "$output"
    exit 1
}
echo "$output"

# On this mount nothing may skip: the folder ignores case.
if grep -q '\[  SKIPPED \]' <<< "$output"; then
    echo "case-insensitive-folder-check: the tests skipped on exFAT, which ignores case" >&2
    exit 1
fi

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
