#!/usr/bin/env bash
# Installs JUCE from a source tarball (JUCE-<version>.tar.gz, JUCE-<version>/... inside) into a
# prefix of its own, after checking the tarball's SHA-256, and prints the folder of its CMake
# package:
#
#   bash scripts/install-juce.sh TARBALL SHA256 PREFIX
#
# QUORIND_JOBS caps the compilers the build runs at once (every processor by default).
#
# The script runs twice in one process: perl takes the prefix's lock and makes it again.
#   1. Checks the number of its arguments, QUORIND_JOBS, the tarball's name, the prefix's
#      path and TMPDIR, then the tarball's SHA-256 and entries.
#   2. Where the prefix exists: checks what lies where the install writes, and searches the
#      prefix for another JUCE.
#   3. Makes the prefix where it is missing, and takes its lock (perl, below).
#   4. Under the lock, again from the top: every check, the search included. Then installs,
#      unless the prefix holds this tarball's install, complete.
#
# A prefix holds one JUCE. When PREFIX holds this tarball's install, complete (every file the
# install wrote, unchanged), this only prints that folder; an install with a file missing or
# changed, or one whose record lists no files to check it by, is done again. Another JUCE
# there stops it: a package CMake's own search reaches in the prefix (cmake/JuceSearchProbe
# asks it), or the recorded install of another tarball with files of it left.
#
# A refusal in steps 1 and 2 leaves every folder as it was (the search's folder under TMPDIR
# goes with the run, and a killed run's may be removed); one under the lock leaves what step
# 3 made, the prefix and its lock file. The install writes only below
# lib/cmake/JUCE-<version>, include/JUCE-<version> and bin/JUCE-<version>, and never through
# a link: a link or a special file at those folders, at the folders they lie in, anywhere
# below them or at this script's own files in the prefix is refused, as are paths CMake or
# JUCE's code would read otherwise.
#
# Runs into one prefix take turns under a lock that whatever installs holds until it ends,
# however it ends. Each run builds in a work folder named after the prefix's device and
# inode under TMPDIR, which the next run removes when a killed run left it.
set -euo pipefail
unset CDPATH

if [[ $# -ne 3 ]]; then
    echo "usage: install-juce.sh TARBALL SHA256 PREFIX" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
search_probe="$here/../cmake/JuceSearchProbe"
# QUORIND_JOBS, or every processor this run may use; a bad count stops it before anything.
jobs="$(bash "$here/job-count.sh")"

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

# CMake reads ";" in a path as a list separator and a backslash as a folder separator, and
# the install's file list is one path a line; JUCE's CMake code reads the module folders it
# installs as patterns, which brackets would make match none of their files.
unsafe_path() {
    [[ "$1" == *[\;\\]* || "$1" == *$'\n'* || "$1" == *[][]* ]]
}
prefix="$3"
if [[ "$prefix" != /* ]]; then
    prefix="$PWD/$prefix"
fi
if [[ "$3" == "" ]] || unsafe_path "$prefix"; then
    echo "install-juce: a prefix path must be given and hold none of \";\", \"\\\", brackets and" \
         "line breaks, which CMake or JUCE's CMake code would read as something else" >&2
    exit 1
fi

# JUCE's build runs in a folder under TMPDIR, whose path CMake and JUCE's code read as they
# read the prefix's.
temporary="${TMPDIR:-/tmp}"
if [[ ! -d "$temporary" || ! -w "$temporary" || ! -x "$temporary" ]]; then
    echo "install-juce: TMPDIR=$temporary is not a folder this run can write in" >&2
    exit 1
fi
temporary="$(cd "$temporary" && pwd)"
if unsafe_path "$temporary"; then
    echo "install-juce: TMPDIR=$temporary holds \";\", \"\\\", brackets or a line break, which CMake" \
         "or JUCE's build would read as something else" >&2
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

# The paths below the prefix this script uses.
name_paths_in_prefix() {
    package="$prefix/lib/cmake/$name"
    lock="$prefix/.install-lock"
    stamp="$prefix/.installed-from"         # the tarball's SHA-256 and name, written last
    files="$prefix/.installed-files"        # the SHA-256 of each file the install wrote
}
name_paths_in_prefix
# Where the install writes, below the prefix: the folders its own folders lie in, then its
# own folders, whose every entry it may write.
install_parents=(lib lib/cmake include bin)
install_folders=("lib/cmake/$name" "include/$name" "bin/$name")

# Stops for what lies at $1 where the install needs a folder or a regular file ($2).
refuse_at() {
    local target
    if [[ -L "$1" ]]; then
        target="$(readlink "$1")" || target="unreadable"
        echo "install-juce: $1 is a symbolic link (to $target), which the install would write" \
             "through or replace. Remove it, or install $name into another prefix" >&2
    elif [[ -f "$1" ]]; then
        echo "install-juce: $1 is a file where the install needs $2. Remove it, or install $name" \
             "into another prefix" >&2
    elif [[ -d "$1" ]]; then
        echo "install-juce: $1 is a folder where the install needs $2. Remove it, or install" \
             "$name into another prefix" >&2
    else
        echo "install-juce: $1 is neither a folder nor a regular file, which the install would" \
             "write into or replace. Remove it, or install $name into another prefix" >&2
    fi
    exit 1
}

# A link or a special file where the install writes, or where this script keeps its record
# and its lock: a write there would reach whatever lies at its end (another JUCE's package,
# a device), and the check for other packages below would take a link to one for this
# install's own.
check_where_the_install_writes() {
    local path entry
    for path in "${install_parents[@]}" "${install_folders[@]}"; do
        if [[ -L "$prefix/$path" ]] || [[ -e "$prefix/$path" && ! -d "$prefix/$path" ]]; then
            refuse_at "$prefix/$path" "a folder"
        fi
    done
    for path in "${install_folders[@]}"; do
        if [[ -d "$prefix/$path" ]]; then
            while IFS= read -r -d '' entry; do
                refuse_at "$entry" "a folder or a regular file"
            done < <(find "$prefix/$path" ! -type d ! -type f -print0)
        fi
    done
    for path in "$lock" "$stamp" "$files" "$stamp.new" "$files.new"; do
        if [[ -L "$path" ]] || [[ -e "$path" && ! -f "$path" ]]; then
            refuse_at "$path" "a regular file"
        fi
    done
}

# Another JUCE: a package CMake's search reaches in the prefix (a small project configured
# against it alone, as this machine's compilers configure the build), named by its path in
# the prefix as the search reaches it.
#
# Most of a search's cost is CMake finding the compilers, so a run does that once: the
# search before the lock configures a folder of the run's own, named after its user and
# process, which the run under the lock (the same process, made again) configures again.
search_folder_stem="$temporary/quorind-juce-search-$(id -u)-"
own_search_folder() {
    [[ "$1" == "$search_folder_stem$$."* && -d "$1" && ! -L "$1" && -O "$1" ]]
}
# A search folder is a run's until it ends; a killed run's is removed by the next one.
remove_search_folders_of_ended_runs() {
    local folder pid
    for folder in "$search_folder_stem"*; do
        pid="${folder#"$search_folder_stem"}"
        pid="${pid%%.*}"
        if [[ "$pid" =~ ^[0-9]+$ && -d "$folder" && ! -L "$folder" && -O "$folder" ]] \
           && ! kill -0 "$pid" 2> /dev/null; then
            rm -rf -- "$folder"
        fi
    done
}
# A caller running many installs on this machine (the install check) may name a search
# folder configured before in QUORIND_JUCE_SEARCH_COMPILERS: a new search starts from its
# record of the compilers (CMakeFiles/<CMake version>/), marked as CMake marks a folder it
# configured, and CMake takes them from there instead of finding them again.
compilers_found_before=""
take_compilers_found_before() {
    local record="${QUORIND_JUCE_SEARCH_COMPILERS:-}"
    if [[ -n "$record" && -d "$record/CMakeFiles" && ! -L "$record" && -O "$record" ]]; then
        mkdir "$search_folder/CMakeFiles"
        cp -R "$record/CMakeFiles/"[0-9]* "$search_folder/CMakeFiles/" 2> /dev/null || return 0
        compilers_found_before=-DCMAKE_PLATFORM_INFO_INITIALIZED=1
    fi
}
search_folder=""
drop_search_folder() {
    if [[ -n "$search_folder" ]]; then
        rm -rf -- "$search_folder"
        search_folder=""
    fi
    unset QUORIND_JUCE_SEARCH_FOLDER
}
trap drop_search_folder EXIT
check_for_other_juce() {
    local others
    if own_search_folder "${QUORIND_JUCE_SEARCH_FOLDER:-}"; then
        search_folder="$QUORIND_JUCE_SEARCH_FOLDER"
    else
        remove_search_folders_of_ended_runs
        search_folder="$(mktemp -d "$search_folder_stem$$.XXXXXX")"
        take_compilers_found_before
    fi
    export QUORIND_JUCE_SEARCH_FOLDER="$search_folder"
    if ! cmake -S "$search_probe" -B "$search_folder" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
               -DEXCEPT="$package" ${compilers_found_before:+"$compilers_found_before"} \
               > "$search_folder/configure.log" 2>&1; then
        cat "$search_folder/configure.log" >&2
        echo "install-juce: CMake's search in $prefix failed" >&2
        exit 1
    fi
    others="$(cat "$search_folder/juce-packages.txt")"
    if [[ -n "$others" ]]; then
        while IFS= read -r other; do
            echo "install-juce: $prefix already holds another JUCE: $other." >&2
        done <<< "$others"
        echo "install-juce: install $name into a prefix of its own, or remove that JUCE first" >&2
        exit 1
    fi

    # The recorded install of another tarball, as long as a file of it is left.
    local recorded=""
    if [[ -f "$stamp" ]]; then
        recorded="$(cat "$stamp")"
    fi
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
}

if [[ -e "$prefix" || -L "$prefix" ]]; then
    if [[ ! -d "$prefix" ]]; then
        echo "install-juce: $prefix is not a folder" >&2
        exit 1
    fi
    prefix="$(cd "$prefix" && pwd)"
    name_paths_in_prefix
    check_where_the_install_writes
    check_for_other_juce
fi

mkdir -p -- "$prefix"
prefix="$(cd "$prefix" && pwd)"
name_paths_in_prefix

# Only a search folder of this run's own goes on to the run under the lock.
if [[ -z "$search_folder" ]]; then
    unset QUORIND_JUCE_SEARCH_FOLDER
fi

# perl (on every Mac and Debian) takes the lock, then becomes this script again with the
# locked descriptor left open and its number in QUORIND_INSTALL_JUCE_LOCK: the install and
# every process it starts inherit it, so the lock is let go of when the last of them ends,
# not when the process the caller knows does, and a run stopped while it waits leaves no
# process behind. The number is taken only for a descriptor of the lock file that holds the
# lock, or takes it now: one a caller passes in cannot skip another run's lock. The lock file
# is opened without following a link or waiting for a reader.
if ! perl -MFcntl=:flock -e '
        my ($descriptor, $lock) = @ARGV;
        exit 1 unless $descriptor =~ /^[0-9]+$/;
        open(my $handle, ">>&=", $descriptor) or exit 1;
        my @held = stat($handle) or exit 1;
        my @file = lstat($lock) or exit 1;
        exit 1 unless -f _ && $held[0] == $file[0] && $held[1] == $file[1];
        flock($handle, LOCK_EX | LOCK_NB) or exit 1;
    ' "${QUORIND_INSTALL_JUCE_LOCK:-}" "$lock"; then
    exec perl -MFcntl=:DEFAULT,:flock -e '
        my $lock = shift;
        sysopen(my $handle, $lock, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644)
            or die "install-juce: cannot open $lock: $!\n";
        -f $handle or die "install-juce: $lock is not a regular file\n";
        if (! flock($handle, LOCK_EX | LOCK_NB)) {
            print STDERR "install-juce: waiting for another install into the same prefix to end\n";
            flock($handle, LOCK_EX) or die "install-juce: cannot lock $lock: $!\n";
        }
        fcntl($handle, F_SETFD, 0) or die "install-juce: cannot pass on the lock: $!\n";
        $ENV{QUORIND_INSTALL_JUCE_LOCK} = fileno($handle);
        exec { $ARGV[0] } @ARGV or die "install-juce: cannot run $ARGV[0]: $!\n";
    ' "$lock" bash "${BASH_SOURCE[0]}" "$@"
fi

# Under the lock: the search is made; its folder goes before the build.
drop_search_folder

identity="$(perl -e 'my @s = stat($ARGV[0]) or die "install-juce: $ARGV[0]: $!\n"; print "$s[0]-$s[1]"' "$prefix")"
work="${temporary%/}/quorind-install-juce-$(id -u)-$identity"
# Under the lock nothing else installs into this prefix: a work folder of it is a dead run's.
rm -rf "$work"

recorded=""
if [[ -f "$stamp" ]]; then
    recorded="$(cat "$stamp")"
fi
# Complete: every file the record lists is there, unchanged. Only files in the folders
# checked above are read; a record naming anything else (a path out of the prefix, a
# device) is no record of this install.
complete() {
    local line path
    [[ "$recorded" == "$actual $name" && -f "$files" ]] || return 1
    while IFS= read -r line; do
        path="${line#*  }"
        [[ "/$path/" != */../* ]] || return 1
        case "$path" in
            "lib/cmake/$name"/* | "include/$name"/* | "bin/$name"/*) ;;
            *) return 1 ;;
        esac
    done < "$files"
    (cd "$prefix" && "${sha256[@]}" -c "$files" > /dev/null 2>&1)
}
if complete; then
    echo "$package"
    exit 0
fi
if [[ "$recorded" == "$actual" ]]; then
    echo "install-juce: $prefix holds $name recorded without the list of its files to check it" \
         "by: installing it again" >&2
fi

rm -f "$stamp" "$files" "$stamp.new" "$files.new"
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
# Each must lie in the folders checked for links before the install: one that does not
# means this JUCE installs where the checks above do not look.
installed=()
while IFS= read -r path || [[ -n "$path" ]]; do
    path="${path#"$prefix"/}"
    case "$path" in
        "lib/cmake/$name"/* | "include/$name"/* | "bin/$name"/*) installed+=("$path") ;;
        *)
            echo "install-juce: the install wrote $prefix/$path, outside the folders this script" \
                 "checks for links before it installs" >&2
            exit 1
            ;;
    esac
done < "$work/build/install_manifest.txt"
(cd "$prefix" && "${sha256[@]}" "${installed[@]}") > "$files.new"
mv "$files.new" "$files"
echo "$actual $name" > "$stamp.new"
mv "$stamp.new" "$stamp"
echo "$package"
