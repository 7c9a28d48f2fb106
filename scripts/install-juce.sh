#!/usr/bin/env bash
# Installs JUCE from a source tarball (JUCE-<version>.tar.gz, JUCE-<version>/... inside) into a
# prefix of its own, after checking the tarball's SHA-256, and prints the folder of its CMake
# package:
#
#   bash scripts/install-juce.sh TARBALL SHA256 PREFIX
#
# A prefix holds one JUCE. When PREFIX holds this tarball's install, complete (every file the
# install wrote, unchanged), this only prints that folder; an unfinished install of it, or one
# recorded without its files by an earlier version of this script, is done again. Another
# JUCE there stops it: a package CMake's own search reaches in the prefix
# (cmake/JuceSearchProbe asks it), or the recorded install of another tarball with files of
# it left.
#
# Runs into one prefix take turns under a lock that whatever installs holds until it ends,
# however it ends. Each run builds in a work folder named after the prefix's device and
# inode under TMPDIR; what a killed run left there, or beside the prefix in earlier
# versions, the next run removes. JUCE's build fails in a path with brackets, and JUCE's
# CMake code reads its installed module folders as patterns: a prefix or a TMPDIR with
# brackets is refused, and so is a symbolic link at a folder the install writes into.
set -euo pipefail
unset CDPATH

if [[ $# -ne 3 ]]; then
    echo "usage: install-juce.sh TARBALL SHA256 PREFIX" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
search_probe="$here/../cmake/JuceSearchProbe"

if [[ ! -f "$1" ]]; then
    echo "install-juce: no tarball $1" >&2
    exit 1
fi
name="${1##*/}"
name="${name%.tar.gz}"
if [[ "${1##*/}" != "$name.tar.gz" || ! "$name" =~ ^JUCE-[0-9][0-9A-Za-z.+-]*$ ]]; then
    echo "install-juce: $1 is not named JUCE-<version>.tar.gz" >&2
    exit 1
fi
tarball_folder=.
if [[ "$1" == */* ]]; then
    tarball_folder="${1%/*}/"
fi
tarball="$(cd "$tarball_folder" && pwd)/${1##*/}"
wanted="$2"

# CMake reads ";" in a path as a list separator, and the install's file list is one path a
# line: such a prefix is refused before anything is made.
prefix="$3"
if [[ "$prefix" != /* ]]; then
    prefix="$PWD/$prefix"
fi
if [[ "$3" == "" || "$prefix" == *";"* || "$prefix" == *$'\n'* ]]; then
    echo "install-juce: a prefix path must be given and hold neither \";\" nor a line break" >&2
    exit 1
fi
if [[ "$prefix" == *[][]* ]]; then
    echo "install-juce: $prefix holds brackets: JUCE's CMake code reads the module folders it" \
         "installs as patterns, which would match none of their files: choose one without brackets" >&2
    exit 1
fi

temporary="${TMPDIR:-/tmp}"
if [[ ! -d "$temporary" || ! -w "$temporary" || ! -x "$temporary" ]]; then
    echo "install-juce: TMPDIR=$temporary is not a folder this run can write in" >&2
    exit 1
fi
temporary="$(cd "$temporary" && pwd)"
if [[ "$temporary" == *[][]* ]]; then
    echo "install-juce: TMPDIR=$temporary holds brackets, in which JUCE's build fails" >&2
    exit 1
fi

if command -v sha256sum > /dev/null; then
    sha256=(sha256sum)
else
    sha256=(shasum -a 256)
fi
# From standard input: a name with a line break would change the line printed.
actual="$("${sha256[@]}" < "$tarball" | cut -d ' ' -f 1)"
if [[ "$actual" != "$wanted" ]]; then
    echo "install-juce: $tarball has SHA-256 $actual, not $wanted" >&2
    exit 1
fi

# Every entry of the tarball lies in its JUCE-<version>/ folder.
listing="$(tar -tzf "$tarball")" || {
    echo "install-juce: tar cannot read $tarball" >&2
    exit 1
}
while IFS= read -r entry; do
    if [[ "$entry" != "$name/"* || "/$entry/" == */../* ]]; then
        echo "install-juce: $tarball holds ${entry:-an empty name} outside its $name/ folder" >&2
        exit 1
    fi
done <<< "$listing"
unset listing

mkdir -p -- "$prefix"
prefix="$(cd "$prefix" && pwd)"
lock="$prefix/.install-lock"

# perl (on every Mac and Debian) takes the lock, then becomes the rest of this script with the
# locked descriptor left open and its number in QUORIND_INSTALL_JUCE_LOCK: the install and
# every process it starts inherit it, so the lock is let go of when the last of them ends,
# not when the process the caller knows does, and a run stopped while it waits leaves no
# process behind. The number is taken only for a descriptor of the lock file that holds the
# lock, or takes it now: one a caller passes in cannot skip another run's lock.
if ! perl -MFcntl=:flock -e '
        my ($descriptor, $lock) = @ARGV;
        exit 1 unless $descriptor =~ /^[0-9]+$/;
        open(my $handle, ">>&=", $descriptor) or exit 1;
        my @held = stat($handle) or exit 1;
        my @file = stat($lock) or exit 1;
        exit 1 unless $held[0] == $file[0] && $held[1] == $file[1];
        flock($handle, LOCK_EX | LOCK_NB) or exit 1;
    ' "${QUORIND_INSTALL_JUCE_LOCK:-}" "$lock"; then
    exec perl -MFcntl=:DEFAULT,:flock -e '
        my $lock = shift;
        open(my $handle, ">>", $lock) or die "install-juce: cannot open $lock: $!\n";
        if (! flock($handle, LOCK_EX | LOCK_NB)) {
            print STDERR "install-juce: waiting for another install into the same prefix to end\n";
            flock($handle, LOCK_EX) or die "install-juce: cannot lock $lock: $!\n";
        }
        fcntl($handle, F_SETFD, 0) or die "install-juce: cannot pass on the lock: $!\n";
        $ENV{QUORIND_INSTALL_JUCE_LOCK} = fileno($handle);
        exec { $ARGV[0] } @ARGV or die "install-juce: cannot run $ARGV[0]: $!\n";
    ' "$lock" bash "${BASH_SOURCE[0]}" "$@"
fi

# nproc counts the processors this run may use (its CPU affinity); a Mac has none.
if command -v nproc > /dev/null; then
    jobs="$(nproc)"
else
    jobs="$(getconf _NPROCESSORS_ONLN)"
fi
package="$prefix/lib/cmake/$name"
stamp="$prefix/.installed-from"             # the tarball's SHA-256 and name, written last
files="$prefix/.installed-files"            # the SHA-256 of each file the install wrote
identity="$(perl -e 'my @s = stat($ARGV[0]) or die "install-juce: $ARGV[0]: $!\n"; print "$s[0]-$s[1]"' "$prefix")"
work="${temporary%/}/quorind-install-juce-$(id -u)-$identity"

# The install writes into these folders: through a link there it would write over what lies
# at its end (another JUCE's package, say), which the check for other packages below would
# take for this one.
for folder in lib lib/cmake "lib/cmake/$name" include "include/$name" bin "bin/$name"; do
    if [[ -L "$prefix/$folder" ]]; then
        target="$(cd "$prefix/$folder" 2> /dev/null && pwd -P)" || target="no folder"
        echo "install-juce: $prefix/$folder is a symbolic link (to $target), which the install" \
             "would write through. Remove it, or install $name into another prefix" >&2
        exit 1
    fi
done

# Under the lock nothing else installs into this prefix: a work folder of it is a dead run's.
# Those earlier versions made beside the prefix, by their names alone folders someone may
# have made, are taken when they hold nothing but what those versions put there.
remove_if_dead_work() {
    if [[ -d "$1" && ! -L "$1" ]] \
       && [[ -z "$(find "$1" -mindepth 1 -maxdepth 1 ! -name "$name" ! -name build)" ]]; then
        rm -rf "$1"
    fi
}
parent="${prefix%/*}"
parent="${parent:-/}"
rm -rf "$work"
for left in "$parent/.${prefix##*/}-$name-work."??????; do
    remove_if_dead_work "$left"
done
remove_if_dead_work "$parent/$name-work"

recorded=""
if [[ -f "$stamp" ]]; then
    recorded="$(cat "$stamp")"
fi

# Another JUCE: a package CMake's search reaches in the prefix (a small project configured
# against it alone, as this machine's compilers configure the build), named by its path in
# the prefix as the search reaches it.
others="$(
    probe="$(mktemp -d "$temporary/quorind-juce-search.XXXXXX")"
    trap 'rm -rf "$probe"' EXIT
    if ! cmake -S "$search_probe" -B "$probe" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
               -DEXCEPT="$package" > "$probe/configure.log" 2>&1; then
        cat "$probe/configure.log" >&2
        echo "install-juce: CMake's search in $prefix failed" >&2
        exit 1
    fi
    cat "$probe/juce-packages.txt"
)"
if [[ -n "$others" ]]; then
    while IFS= read -r other; do
        echo "install-juce: $prefix already holds another JUCE: $other." >&2
    done <<< "$others"
    echo "install-juce: install $name into a prefix of its own, or remove that JUCE first" >&2
    exit 1
fi

# The recorded install of another tarball, as long as a file of it is left.
if [[ -n "$recorded" && "$recorded" != "$actual $name" && "$recorded" != "$actual" && -f "$files" ]]; then
    while IFS= read -r line; do
        if [[ -e "$prefix/${line#*  }" ]]; then
            echo "install-juce: $prefix already holds another JUCE: the install of ${recorded#* }" \
                 "(SHA-256 ${recorded%% *}), its files listed in $files. Install $name into a" \
                 "prefix of its own, or empty that one first (its hidden .installed-* files too)" >&2
            exit 1
        fi
    done < "$files"
fi

complete() {
    [[ "$recorded" == "$actual $name" && -f "$files" ]] \
        && (cd "$prefix" && "${sha256[@]}" -c "$files" > /dev/null 2>&1)
}

if complete; then
    echo "$package"
    exit 0
fi
if [[ "$recorded" == "$actual" ]]; then
    echo "install-juce: $prefix holds $name as an earlier install-juce.sh recorded it, without" \
         "the list of its files to check it by: installing it again" >&2
fi

rm -f "$stamp" "$files"
mkdir -m 700 "$work"
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work"
if [[ ! -d "$work/$name" ]]; then
    echo "install-juce: $tarball holds no $name/ folder" >&2
    exit 1
fi
{
    cmake -S "$work/$name" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_INSTALL_PREFIX="$prefix"
    cmake --build "$work/build" --target install --parallel "$jobs"
} >&2
if [[ ! -f "$package/JUCEConfig.cmake" ]]; then
    echo "install-juce: the install holds no $package/JUCEConfig.cmake" >&2
    exit 1
fi

# Every file the install wrote, by its path in the prefix (the list ends without a newline).
installed=()
while IFS= read -r path || [[ -n "$path" ]]; do
    installed+=("${path#"$prefix"/}")
done < "$work/build/install_manifest.txt"
(cd "$prefix" && "${sha256[@]}" "${installed[@]}") > "$files.new"
mv "$files.new" "$files"
echo "$actual $name" > "$stamp.new"
mv "$stamp.new" "$stamp"
echo "$package"
