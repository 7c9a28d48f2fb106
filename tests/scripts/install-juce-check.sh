#!/usr/bin/env bash
# Runs scripts/install-juce.sh on stand-in JUCE tarballs (a small CMake project that
# installs a package configuration and a few module files) in a scratch folder:
#
#   bash install-juce-check.sh SOURCE_DIR SCRATCH_DIR
#
# It checks that:
# - two runs at once into one prefix both end with one complete install, and a caller
#   cannot skip the lock;
# - a complete install is only reported again; an unfinished one, or one recorded without
#   its files, is done again;
# - another JUCE in the prefix stops the install and stays as it was, named by its path in
#   the prefix, exactly where CMake's own search reaches it;
# - a link or a special file where the install writes stops it before anything is made;
# - a run killed by its PID keeps the lock until its install ends;
# - the work folder of a run killed with its session, and the search folder of one killed
#   while it waits, are removed by the next run, and nothing else is;
# - the build runs as many jobs as the run may use processors;
# - bad arguments, and paths CMake or JUCE would read otherwise, stop it before it makes
#   anything.
#
# The stand-in's build waits at a gate (a file this test creates), so that a run is known to
# be inside its build while the other starts; like JUCE's, it fails in a folder whose path
# has brackets.
set -euo pipefail

source_dir="$1"
scratch="$2"
install="$source_dir/scripts/install-juce.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
gate="$scratch/gate-open"
jobs_seen="$scratch/jobs-seen"   # the last stand-in build's ninja command line
at_gate="$scratch/at-gate"      # written by a build when it reaches the gate
deadline=120     # seconds; far beyond what any step here takes
# The runs' work folders and CMake's searches, where this test can see them.
export TMPDIR="$scratch/tmp"
mkdir "$TMPDIR"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A twentieth of a second's pause between two looks at a condition, without starting a
# process: read times out on a FIFO no one writes to (opened for reading and writing, so
# the open does not wait for a writer).
pause_fifo="$scratch/pause"
mkfifo "$pause_fifo"
pause() {
    read -rt 0.05 <> "$pause_fifo" || true
}

# A tarball JUCE-<version>.tar.gz whose build waits for the gate.
stand_in_tarball() {
    local version="$1" folder="$scratch/source/JUCE-$1"
    mkdir -p "$folder/modules/juce_stand_in"
    echo "// stand-in module" > "$folder/modules/juce_stand_in/juce_stand_in.h"
    echo "set(JUCE_VERSION $version)" > "$folder/JUCEConfig.cmake"
    echo "set(PACKAGE_VERSION \"$version\")" > "$folder/JUCEConfigVersion.cmake"
    # A look starts no process: runs wait here while others search and build.
    cat > "$folder/wait-for-gate.sh" <<EOF
touch "$at_gate"
looks=0
while [[ ! -e "$gate" ]]; do
    looks=\$((looks + 1))
    if ((looks > $((deadline * 20)))); then
        echo "the gate never opened" >&2
        exit 1
    fi
    read -rt 0.05 <> "$pause_fifo" || true
done
EOF
    # The command line of the ninja running the build, where /proc tells it.
    cat > "$folder/record-jobs.sh" <<'EOF'
pid=$$
while [ "$pid" -gt 1 ] 2> /dev/null; do
    if [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = ninja ]; then
        tr '\0' ' ' < "/proc/$pid/cmdline" > "$1"
        exit 0
    fi
    pid="$(sed 's/.*) //' "/proc/$pid/stat" 2> /dev/null | cut -d ' ' -f 2)"
done
EOF
    cat > "$folder/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.22)
project(JUCE VERSION $version LANGUAGES NONE)
if(CMAKE_CURRENT_BINARY_DIR MATCHES "\\\\[|\\\\]")
    message(FATAL_ERROR "Failed to build in a folder with brackets in its path")
endif()
add_custom_target(gate ALL COMMAND bash "\${CMAKE_CURRENT_SOURCE_DIR}/wait-for-gate.sh")
add_custom_target(jobs ALL COMMAND sh "\${CMAKE_CURRENT_SOURCE_DIR}/record-jobs.sh" "$jobs_seen")
install(FILES JUCEConfig.cmake JUCEConfigVersion.cmake DESTINATION lib/cmake/JUCE-$version)
install(DIRECTORY modules DESTINATION include/JUCE-$version)
EOF
    tar -czf "$scratch/JUCE-$version.tar.gz" -C "$scratch/source" "JUCE-$version"
}

sha256_of() {
    if command -v sha256sum > /dev/null; then
        sha256sum "$1" | cut -d ' ' -f 1
    else
        shasum -a 256 "$1" | cut -d ' ' -f 1
    fi
}

# Waits until the command succeeds.
wait_until() {
    local what="$1" waited=0
    shift
    until "$@"; do
        pause
        waited=$((waited + 1))
        if ((waited > deadline * 20)); then
            fail "waited $deadline seconds for $what"
        fi
    done
}

# The work folders and searches left under TMPDIR.
work_folders_left() {
    compgen -G "$TMPDIR/quorind-install-juce-*" || true
    compgen -G "$TMPDIR/quorind-juce-search-*" || true
}

# Waits until the file exists and, if a text is given, holds it, or the process has ended.
wait_for_file_or_end() {
    local file="$1" text="$2" pid="$3" waited=0
    until [[ -e "$file" ]] && grep -qF "$text" "$file" 2> /dev/null || [[ -e "$file" && -z "$text" ]] \
          || ! kill -0 "$pid" 2> /dev/null; do
        pause
        waited=$((waited + 1))
        if ((waited > deadline * 20)); then
            return 1
        fi
    done
}

stand_in_tarball 9.9.9
stand_in_tarball 9.9.10
tarball="$scratch/JUCE-9.9.9.tar.gz"
sum="$(sha256_of "$tarball")"
prefix="$scratch/prefix"
package="$prefix/lib/cmake/JUCE-9.9.9"

# The compilers, found here once for every run but the first: each run's search starts
# from this one's record of them, as from a folder configured before, which saves it a
# second of CPU time and some hundred processes. The first run finds its own, and the
# layouts' case below holds the answers of runs that start from the record to those of a
# search of the check's own.
compilers="$scratch/compilers"
mkdir "$scratch/no-juce"
cmake -S "$source_dir/cmake/JuceSearchProbe" -B "$compilers" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/no-juce" \
      > "$scratch/compilers.log" 2>&1 || fail "the search to find the compilers once: $(cat "$scratch/compilers.log")"

# Two runs at once: the first is held inside its build until the second has started and
# either waits for it or has ended. The second is started as a caller would to skip the
# lock: with the variable that names the locked descriptor naming one of the lock file.
bash "$install" "$tarball" "$sum" "$prefix" > "$scratch/first.out" 2> "$scratch/first.err" &
first=$!
wait_for_file_or_end "$at_gate" "" "$first" || fail "the first run never reached its build"
export QUORIND_JUCE_SEARCH_COMPILERS="$compilers"
QUORIND_INSTALL_JUCE_LOCK=9 \
    bash "$install" "$tarball" "$sum" "$prefix" \
    > "$scratch/second.out" 2> "$scratch/second.err" 9>> "$prefix/.install-lock" &
second=$!
if ! wait_for_file_or_end "$scratch/second.err" "waiting for another install" "$second"; then
    touch "$gate"
    fail "the second of two runs at once neither waited for the first nor ended: $(cat "$scratch/second.err")"
fi
# A third run is killed while it waits: the folder of the search it made before the lock
# stays, for the next run to remove.
bash "$install" "$tarball" "$sum" "$prefix" > /dev/null 2> "$scratch/waiter.err" &
waiter=$!
if ! wait_for_file_or_end "$scratch/waiter.err" "waiting for another install" "$waiter"; then
    touch "$gate"
    fail "a third run into a locked prefix did not wait: $(cat "$scratch/waiter.err")"
fi
{ kill -KILL "$waiter"; wait "$waiter"; } 2> /dev/null || true
waiter_search="$TMPDIR/quorind-juce-search-$(id -u)-$waiter."
touch "$gate"
first_status=0
wait "$first" || first_status=$?
second_status=0
wait "$second" || second_status=$?
[[ $first_status -eq 0 && $second_status -eq 0 ]] \
    || fail "two runs at once: exit statuses $first_status and $second_status:
$(cat "$scratch/first.err" "$scratch/second.err")"
[[ "$(cat "$scratch/first.out")" == "$package" && "$(cat "$scratch/second.out")" == "$package" ]] \
    || fail "two runs at once print $(cat "$scratch/first.out") and $(cat "$scratch/second.out"), not $package"
[[ -f "$package/JUCEConfig.cmake" && -f "$prefix/include/JUCE-9.9.9/modules/juce_stand_in/juce_stand_in.h" ]] \
    || fail "two runs at once leave no complete install in $prefix"
[[ "$(work_folders_left)" == "$waiter_search"* && "$(work_folders_left | wc -l)" -eq 1 ]] \
    || fail "the run killed while it waits left no search folder, or more is left: $(work_folders_left)"
echo "Two runs at once: one complete install, both print $package"

# Complete: reported without building (the gate is shut, so a build would not end). The run
# removes the killed run's search folder, and neither the search folder of a run still going
# nor a folder a caller names as one.
rm "$gate"
going="$TMPDIR/quorind-juce-search-$(id -u)-$$.going"
callers="$scratch/callers-search"
mkdir -p "$going" "$callers"
touch "$going/notes" "$callers/notes"
[[ "$(QUORIND_JUCE_SEARCH_FOLDER="$callers" bash "$install" "$tarball" "$sum" "$prefix" \
      2> "$scratch/again.err")" == "$package" ]] \
    || fail "a complete install is not reported again: $(cat "$scratch/again.err")"
[[ -f "$going/notes" ]] || fail "the search folder of a run still going is removed"
[[ -f "$callers/notes" && "$(find "$callers" | wc -l)" -eq 2 ]] \
    || fail "a folder the caller names as the search's is used or removed"
rm -r "$going"
[[ -z "$(work_folders_left)" ]] || fail "the search folder of the run killed while it waits stays: $(work_folders_left)"
echo "A complete install is reported again without building; a killed run's search folder is removed"

# Unfinished (a file of it missing): done again.
rm "$prefix/include/JUCE-9.9.9/modules/juce_stand_in/juce_stand_in.h"
touch "$gate"
[[ "$(bash "$install" "$tarball" "$sum" "$prefix" 2> "$scratch/redo.err")" == "$package" ]] \
    || fail "an unfinished install is not done again: $(cat "$scratch/redo.err")"
[[ -f "$prefix/include/JUCE-9.9.9/modules/juce_stand_in/juce_stand_in.h" ]] \
    || fail "an install with a file missing counts as complete"
echo "An install with a file missing is done again"

# Another version into the same prefix: stops, the first stays complete.
other="$scratch/JUCE-9.9.10.tar.gz"
if bash "$install" "$other" "$(sha256_of "$other")" "$prefix" > /dev/null 2> "$scratch/other.err"; then
    fail "a second version is installed into the prefix of the first"
fi
grep -qF "already holds another JUCE: JUCE 9.9.9 (" "$scratch/other.err" \
    || fail "a second version does not say why it stops: $(cat "$scratch/other.err")"
[[ ! -e "$prefix/lib/cmake/JUCE-9.9.10" ]] || fail "a second version is left half installed"
rm "$gate"
[[ "$(bash "$install" "$tarball" "$sum" "$prefix" 2> "$scratch/after.err")" == "$package" ]] \
    || fail "the first version is no longer complete after a second was refused"
echo "Another version into the same prefix stops; the first stays complete"

# The prefix must hold this tarball's install, complete: reported again without building.
expect_complete() {
    local prefix="$1" step="$2"
    rm -f "$gate"
    [[ "$(bash "$install" "$tarball" "$sum" "$prefix" 2> "$scratch/check.err")" == "$prefix/lib/cmake/JUCE-9.9.9" ]] \
        || fail "$step: no complete install: $(cat "$scratch/check.err")"
    touch "$gate"
}

# A run killed by its PID inside its build (a CI step's timeout, `kill $!`): its build goes
# on without it, and a run started meanwhile waits for that build to end.
rm -f "$at_gate" "$gate"
killed_prefix="$scratch/killed"
bash "$install" "$tarball" "$sum" "$killed_prefix" > /dev/null 2> "$scratch/killed.err" &
killed=$!
wait_for_file_or_end "$at_gate" "" "$killed" || fail "the run to be killed never reached its build"
kill "$killed"
wait "$killed" || true
rm "$at_gate"
bash "$install" "$tarball" "$sum" "$killed_prefix" > "$scratch/after-kill.out" 2> "$scratch/after-kill.err" &
after_kill=$!
waits_or_builds_or_ended() {
    grep -qF "waiting for another install" "$scratch/after-kill.err" || [[ -e "$at_gate" ]] \
        || ! kill -0 "$after_kill" 2> /dev/null
}
wait_until "the run after a killed one to wait, build or end" waits_or_builds_or_ended
if ! grep -qF "waiting for another install" "$scratch/after-kill.err"; then
    touch "$gate"
    fail "a run started while a killed run's build goes on did not wait for it: $(cat "$scratch/after-kill.err")"
fi
touch "$gate"
after_kill_status=0
wait "$after_kill" || after_kill_status=$?
[[ $after_kill_status -eq 0 && "$(cat "$scratch/after-kill.out")" == "$killed_prefix/lib/cmake/JUCE-9.9.9" ]] \
    || fail "the run after a killed one: exit status $after_kill_status: $(cat "$scratch/after-kill.err")"
[[ -z "$(work_folders_left)" ]] || fail "a work folder is left after a killed run: $(work_folders_left)"
expect_complete "$killed_prefix" "the run after a killed one"
echo "A run killed by its PID keeps the prefix locked until its build ends"

# A run killed with its whole session inside its build leaves its work folder; the next run
# removes it, and nothing beside it or the prefix, whatever its name.
rm -f "$at_gate" "$gate"
session_prefix="$scratch/session"
perl -MPOSIX -e 'POSIX::setsid() or die "setsid: $!\n"; exec @ARGV' \
    bash "$install" "$tarball" "$sum" "$session_prefix" > /dev/null 2>&1 &
session=$!
wait_for_file_or_end "$at_gate" "" "$session" || fail "the run to be killed never reached its build"
{ kill -KILL -- "-$session"; wait "$session"; } 2> /dev/null || true
[[ -n "$(work_folders_left)" ]] || fail "a run killed with its session left no work folder to remove"
own_folders=("$scratch/.session-JUCE-9.9.9-work.x1Y2z3" "$scratch/JUCE-9.9.9-work"
             "$TMPDIR/quorind-install-juce-notes")
for own in "${own_folders[@]}"; do
    mkdir -p "$own/build" "$own/JUCE-9.9.9"
done
touch "$gate"
[[ "$(bash "$install" "$tarball" "$sum" "$session_prefix" 2> "$scratch/after-session.err")" \
   == "$session_prefix/lib/cmake/JUCE-9.9.9" ]] \
    || fail "the run after one killed with its session: $(cat "$scratch/after-session.err")"
for own in "${own_folders[@]}"; do
    [[ -d "$own/build" && -d "$own/JUCE-9.9.9" ]] || fail "$own, not the work folder of this prefix, is removed"
    rm -r "$own"
done
[[ -z "$(work_folders_left)" ]] || fail "what a killed run left stays: $(work_folders_left)"
echo "The run after one killed with its session removes its work folder, and nothing else"


# Records of an install. Each case: what is done to a copy of the prefix holding this
# tarball's complete install, then whether the run installs (OK) or stops (FAIL, saying what).
record_without_files() {     # the SHA-256 alone, no list of files to check the install by
    echo "$sum" > "$1/.installed-from"
    rm "$1/.installed-files"
}
emptied_but_for_that_record() {     # `rm -rf prefix/*` keeps the hidden record
    record_without_files "$1"
    rm -rf "${1:?}"/*
}
record_naming_a_fifo() {     # a record reading a file outside the install would hang on
    mkfifo "$scratch/fifo-beside"
    printf '%064d  ../fifo-beside\n' 0 >> "$1/.installed-files"
}
another_emptied() {
    echo "0123abcd JUCE-9.9.10" > "$1/.installed-from"
    printf '0123abcd  include/JUCE-9.9.10/gone.h\n' > "$1/.installed-files"
}
another_with_a_file_left() {
    another_emptied "$1"
    mkdir -p "$1/include/JUCE-9.9.10"
    touch "$1/include/JUCE-9.9.10/gone.h"
}
records=(
    "a record without the list of files|record_without_files|OK|"
    "its prefix emptied but for that record|emptied_but_for_that_record|OK|"
    "a record naming a FIFO outside the install|record_naming_a_fifo|OK|"
    "another tarball's record, none of its files left|another_emptied|OK|"
    "another tarball's record, a file of it left|another_with_a_file_left|FAIL|the install of JUCE-9.9.10"
)
touch "$gate"
for row in "${records[@]}"; do
    IFS='|' read -r step change want says <<< "$row"
    record_prefix="$scratch/record"
    rm -rf "$record_prefix"
    cp -R "$prefix" "$record_prefix"
    "$change" "$record_prefix"
    status=0
    timeout "$deadline" bash "$install" "$tarball" "$sum" "$record_prefix" > /dev/null 2> "$scratch/record.err" \
        || status=$?
    [[ $status -ne 124 ]] || fail "$step: the run did not end in $deadline seconds"
    if [[ "$want" == OK ]]; then
        [[ $status -eq 0 ]] || fail "$step: refused: $(cat "$scratch/record.err")"
        expect_complete "$record_prefix" "$step"
    else
        [[ $status -ne 0 ]] || fail "$step: installed"
        grep -qF "$says" "$scratch/record.err" || fail "$step: does not say \"$says\": $(cat "$scratch/record.err")"
        [[ -e "$record_prefix/include/JUCE-9.9.10/gone.h" ]] || fail "$step: the other install is touched"
    fi
    echo "$step: $want"
done

# A JUCE 7.0.5 in each layout of tests/cmake/juce-package-layouts.txt, all in one prefix:
# the install stops, naming the version and folder of exactly those CMake's own search
# reaches in a project with this machine's compilers (find_package asked for 7.0.5 exactly,
# again and again without each package it took), and makes nothing. In a prefix
# holding only the others it installs and leaves them. A package is found or not whatever
# else lies in its prefix, so one prefix of each asks what a prefix a layout would.
layouts=()
while read -r verdict config _; do
    if [[ ("$verdict" == taken || "$verdict" == never) && " ${layouts[*]} " != *" $config "* ]]; then
        layouts+=("$config")
    fi
done < "$source_dir/tests/cmake/juce-package-layouts.txt"
[[ ${#layouts[@]} -gt 0 ]] || fail "tests/cmake/juce-package-layouts.txt lists no layout"
# Sets the variable named $1 to the folder of the configuration file $3 in the prefix $2,
# without starting a process: the loops below ask it some thousand times.
folder_of_config() {
    local relative="./$3"
    relative="${relative%/*}"
    printf -v "$1" '%s' "$2${relative#.}"
}
# A JUCE 7.0.5 package at each path of $2... in the prefix $1.
juce_7_packages() {
    local layout_prefix="$1" config folder stem version_file
    shift
    for config in "$@"; do
        folder_of_config folder "$layout_prefix" "$config"
        mkdir -p "$folder"
        touch "$layout_prefix/$config"
        stem="${config##*/}"
        stem="${stem%[Cc]onfig.cmake}"
        if [[ "$stem" == *- ]]; then
            version_file="${stem}config-version.cmake"
        else
            version_file="${stem}ConfigVersion.cmake"
        fi
        cat > "$folder/$version_file" <<'EOF'
set(PACKAGE_VERSION "7.0.5")
if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
    set(PACKAGE_VERSION_EXACT TRUE)
endif()
EOF
    done
}
every_layout="$scratch/every-layout"
juce_7_packages "$every_layout" "${layouts[@]}"
cmake_search="$scratch/cmake-search"
# The folders CMake takes a package from. The stand-in project ignores each folder it took
# and asks again, but a prefix's own folder, once ignored, hides the prefix: what it took
# is hidden instead, and CMake asked again, until it takes nothing.
reached_folders=""
hidden=()
while :; do
    env -u JUCE_ROOT -u JUCE_DIR -u CMAKE_PREFIX_PATH \
        cmake -S "$source_dir/tests/cmake/juce-version" -B "$cmake_search" -G Ninja \
              "-DLANGUAGES=C;CXX" -DTAKEN=7.0.5 -DCMAKE_PREFIX_PATH="$every_layout" \
              > "$scratch/cmake-search.log" 2>&1 \
        || fail "CMake's own search in $every_layout: $(cat "$scratch/cmake-search.log")"
    taken="$(sed -n 's/^7\.0\.5|//p' "$cmake_search/taken.txt")"
    [[ -n "$taken" ]] || break
    while IFS= read -r folder; do
        reached_folders+="$folder"$'\n'
        found=no
        for config in "${layouts[@]}"; do
            folder_of_config layout_folder "$every_layout" "$config"
            if [[ "$layout_folder" == "$folder" && -f "$every_layout/$config" ]]; then
                mv "$every_layout/$config" "$every_layout/$config.hidden"
                hidden+=("$config")
                found=yes
            fi
        done
        [[ $found == yes ]] || fail "CMake took a package in $folder, the folder of no layout (or taken twice)"
    done <<< "$taken"
done
for config in "${hidden[@]}"; do
    mv "$every_layout/$config.hidden" "$every_layout/$config"
done
reached_folders="$(sort <<< "${reached_folders%$'\n'}")"
# The layouts CMake does not reach.
unreached=()
for config in "${layouts[@]}"; do
    folder_of_config folder "$every_layout" "$config"
    if [[ $'\n'"$reached_folders"$'\n' != *$'\n'"$folder"$'\n'* ]]; then
        unreached+=("$config")
    fi
done
reached_count=$((${#layouts[@]} - ${#unreached[@]}))
# Both answers must have come up: a fixture CMake saw nothing of, or everything of, would
# check only half.
[[ $reached_count -gt 0 && ${#unreached[@]} -gt 0 ]] \
    || fail "CMake's search reaches $reached_count of ${#layouts[@]} layouts, where some and not all were meant"

touch "$gate"
before="$(cd "$every_layout" && find . | sort)"
status=0
bash "$install" "$tarball" "$sum" "$every_layout" > /dev/null 2> "$scratch/every-layout.err" || status=$?
[[ $status -ne 0 ]] || fail "JUCE 9.9.9 installed beside JUCE 7.0.5 packages CMake's search reaches"
named_folders="$(sed -n 's/.*already holds another JUCE: JUCE 7\.0\.5 (\(.*\))\.$/\1/p' \
                     "$scratch/every-layout.err" | sort)"
if [[ "$named_folders" != "$reached_folders" ]]; then
    fail "the refused install names other folders than those CMake's search reaches:
named: $named_folders
reached: $reached_folders
$(cat "$scratch/every-layout.err")"
fi
[[ "$(cd "$every_layout" && find . | sort)" == "$before" ]] || fail "the refused install made something in the prefix"

unreached_layouts="$scratch/unreached-layouts"
juce_7_packages "$unreached_layouts" "${unreached[@]}"
bash "$install" "$tarball" "$sum" "$unreached_layouts" > /dev/null 2> "$scratch/unreached-layouts.err" \
    || fail "JUCE 7.0.5 packages CMake's search does not reach stop the install: $(cat "$scratch/unreached-layouts.err")"
for config in "${unreached[@]}"; do
    [[ -f "$unreached_layouts/$config" ]] || fail "$config is gone after an install beside it"
done
echo "Another JUCE stops the install, named in the $reached_count of ${#layouts[@]} layouts CMake's search" \
     "reaches, and only there"

# A link or a special file where the install writes, in a new prefix or one holding this
# tarball's install, stops the install before it writes through it or makes anything; so
# does a link in the prefix to another JUCE's package, which is named by the link. Each
# case: the prefix it starts from, the path in it, what lies there (a link's target, a FIFO
# or a regular file) and what the run must say.
outside="$scratch/outside/lib/cmake/JUCE-7.0.5"
mkdir -p "$outside"
echo 'set(PACKAGE_VERSION "7.0.5")' > "$outside/JUCEConfigVersion.cmake"
echo '# the other JUCE' > "$outside/JUCEConfig.cmake"
# Each name in the folder, and each regular file's checksum.
tree_of() {
    (cd "$1" && find . | sort && find . -type f -exec cksum {} + | sort)
}
outside_before="$(tree_of "$scratch/outside")"
touch "$gate"
installed_prefix="$scratch/installed"
bash "$install" "$tarball" "$sum" "$installed_prefix" > /dev/null 2> "$scratch/installed.err" \
    || fail "an install to start the link cases from: $(cat "$scratch/installed.err")"
linked_cases=(
    "new|lib/cmake/JUCE-9.9.9|$outside|lib/cmake/JUCE-9.9.9 is a symbolic link (to $outside)"
    "new|lib|$scratch/outside/lib|lib is a symbolic link (to $scratch/outside/lib)"
    "new|include/JUCE-9.9.9|$scratch/outside|include/JUCE-9.9.9 is a symbolic link (to $scratch/outside)"
    "new|CMAKE|$outside|already holds another JUCE: JUCE 7.0.5 (LINKED/CMAKE)"
    "new|lib/cmake|FILE|lib/cmake is a file where the install needs a folder"
    "installed|include/JUCE-9.9.9/modules|$scratch/outside|include/JUCE-9.9.9/modules is a symbolic link"
    "installed|include/JUCE-9.9.9/modules/juce_stand_in/juce_stand_in.h|$outside/JUCEConfig.cmake|juce_stand_in.h is a symbolic link"
    "installed|lib/cmake/JUCE-9.9.9/JUCEConfig.cmake|FIFO|JUCEConfig.cmake is neither a folder nor a regular file"
    "installed|.install-lock|$scratch/outside/lock|.install-lock is a symbolic link"
    "installed|.install-lock|FIFO|.install-lock is neither a folder nor a regular file"
    "installed|.install-lock|FOLDER|.install-lock is a folder where the install needs a regular file"
    "installed|.installed-files|FOLDER|.installed-files is a folder where the install needs a regular file"
    "installed|.installed-files.new|$scratch/outside/list|.installed-files.new is a symbolic link"
)
for row in "${linked_cases[@]}"; do
    IFS='|' read -r start link target says <<< "$row"
    linked="$scratch/linked"
    says="${says//LINKED/$linked}"
    rm -rf "$linked"
    if [[ "$start" == installed ]]; then
        cp -R "$installed_prefix" "$linked"
        rm -rf "${linked:?}/$link"
    fi
    mkdir -p "$(dirname "$linked/$link")"
    if [[ "$target" == FIFO ]]; then
        mkfifo "$linked/$link"
    elif [[ "$target" == FOLDER ]]; then
        mkdir "$linked/$link"
    elif [[ "$target" == FILE ]]; then
        echo "a file of someone's" > "$linked/$link"
    else
        ln -s "$target" "$linked/$link"
    fi
    before="$(tree_of "$linked")"
    status=0
    timeout "$deadline" bash "$install" "$tarball" "$sum" "$linked" > /dev/null 2> "$scratch/linked.err" || status=$?
    [[ $status -ne 0 ]] || fail "an install through $link ($target) ran"
    [[ $status -ne 124 ]] || fail "$link ($target): the run did not end in $deadline seconds"
    grep -qF "$says" "$scratch/linked.err" || fail "$link ($target): does not say \"$says\": $(cat "$scratch/linked.err")"
    [[ "$(tree_of "$scratch/outside")" == "$outside_before" ]] || fail "$link ($target) is written through"
    [[ "$(tree_of "$linked")" == "$before" ]] || fail "the install refused for $link ($target) made something"
done
rm -rf "$linked"
[[ -z "$(work_folders_left)" ]] || fail "a refused run left: $(work_folders_left)"
echo "A link or a special file where the install writes, or a link to another JUCE, stops it first"

# The build's jobs follow the processors the run may use: taskset gives the run one, /proc
# tells the stand-in build its ninja's command line.
command -v taskset > /dev/null || fail "taskset (util-linux) is needed to run an install on one processor"
[[ -d /proc/self ]] || fail "/proc is needed to read the build's command line"
first_cpu="$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')"
rm -f "$jobs_seen"
touch "$gate"
env -u QUORIND_JOBS taskset -c "$first_cpu" bash "$install" "$tarball" "$sum" "$scratch/one-cpu" > /dev/null \
    2> "$scratch/jobs.err" || fail "an install on one processor: $(cat "$scratch/jobs.err")"
[[ -f "$jobs_seen" ]] || fail "the stand-in build did not record its ninja command line"
grep -qE -- "-j ?1( |$)" "$jobs_seen" || fail "an install on one processor runs $(cat "$jobs_seen")"
rm -f "$jobs_seen"
QUORIND_JOBS=3 bash "$install" "$tarball" "$sum" "$scratch/three-jobs" > /dev/null 2> "$scratch/jobs.err" \
    || fail "an install with QUORIND_JOBS=3: $(cat "$scratch/jobs.err")"
[[ -f "$jobs_seen" ]] || fail "the stand-in build did not record its ninja command line"
grep -qE -- "-j ?3( |$)" "$jobs_seen" || fail "an install with QUORIND_JOBS=3 runs $(cat "$jobs_seen")"
echo "An install on one processor builds with one job, and QUORIND_JOBS caps its jobs"

# Bad arguments stop the run before it makes anything. Each case: tarball, SHA-256, prefix,
# TMPDIR, and what the run must say. CMake would read a TMPDIR "t;y" as the list "t", "y",
# and "t\y" as "t/y": a regular file at "t" stays as it is.
newline_prefix="$scratch/newline"$'\n'
cp "$tarball" "$scratch/juce-latest.tar.gz"
cp "$tarball" "$scratch/JUCE-9.9.9.tgz"
mkdir -p "$scratch/misfolder/JUCE-main" "$scratch/misfolder/tarball"
echo "set(PACKAGE_VERSION \"9.9.9\")" > "$scratch/misfolder/JUCE-main/JUCEConfigVersion.cmake"
misfolder="$scratch/misfolder/tarball/JUCE-9.9.9.tar.gz"
tar -czf "$misfolder" -C "$scratch/misfolder" JUCE-main
mkdir -m 500 "$scratch/read-only"
mkdir "$scratch/tmp [1]" "$scratch/t;y" "$scratch/t\y"
echo "a file of someone's" > "$scratch/t"
bad_arguments=(
    "$tarball|0000|$scratch/wrong-sha|$TMPDIR|has SHA-256 $sum, not 0000"
    "$scratch/no-such-folder/JUCE-9.9.9.tar.gz|$sum|$scratch/missing|$TMPDIR|no tarball $scratch/no-such-folder/JUCE-9.9.9.tar.gz"
    "$scratch/juce-latest.tar.gz|$sum|$scratch/misnamed|$TMPDIR|is not named JUCE-<version>.tar.gz"
    "$scratch/JUCE-9.9.9.tgz|$sum|$scratch/tgz|$TMPDIR|is not named JUCE-<version>.tar.gz"
    "$misfolder|$(sha256_of "$misfolder")|$scratch/misfolder-prefix|$TMPDIR|outside its JUCE-9.9.9/ folder"
    "$tarball|$sum|$newline_prefix|$TMPDIR|a prefix path must be given and hold none of"
    "$tarball|$sum|$scratch/semi;colon|$TMPDIR|a prefix path must be given and hold none of"
    "$tarball|$sum|$scratch/back\\slash|$TMPDIR|a prefix path must be given and hold none of"
    "$tarball|$sum|$scratch/x2[1]|$TMPDIR|a prefix path must be given and hold none of"
    "$tarball|$sum|$scratch/p [2]/juce|$TMPDIR|a prefix path must be given and hold none of"
    "$tarball|$sum|$scratch/no-tmp|$scratch/no-such-tmp|TMPDIR=$scratch/no-such-tmp is not a folder"
    "$tarball|$sum|$scratch/tmp-file|$tarball|TMPDIR=$tarball is not a folder"
    "$tarball|$sum|$scratch/bracketed-tmp|$scratch/tmp [1]|TMPDIR=$scratch/tmp [1] holds"
    "$tarball|$sum|$scratch/semicolon-tmp|$scratch/t;y|TMPDIR=$scratch/t;y holds"
    "$tarball|$sum|$scratch/backslash-tmp|$scratch/t\\y|TMPDIR=$scratch/t\\y holds"
)
# Root writes in any folder its permissions close; the read-only mount below stands in.
if [[ "$(id -u)" != 0 ]]; then
    bad_arguments+=("$tarball|$sum|$scratch/read-only-tmp|$scratch/read-only|TMPDIR=$scratch/read-only is not a folder")
fi
for row in "${bad_arguments[@]}"; do
    IFS='|' read -r -d '' bad_tarball bad_sum bad_prefix bad_tmp says < <(printf '%s\0' "$row") || true
    if TMPDIR="$bad_tmp" bash "$install" "$bad_tarball" "$bad_sum" "$bad_prefix" > /dev/null 2> "$scratch/bad.err"; then
        fail "an install with $bad_tarball, $bad_sum into $bad_prefix ran"
    fi
    grep -qF "$says" "$scratch/bad.err" || fail "$bad_prefix: does not say \"$says\": $(cat "$scratch/bad.err")"
    [[ ! -e "$bad_prefix" ]] || fail "a refused run into $bad_prefix made it"
done
[[ ! -e "$scratch/newline" && ! -e "$scratch/p [2]" && ! -e "$scratch/back" ]] \
    || fail "a refused run made the folder of its prefix"
[[ "$(cat "$scratch/t")" == "a file of someone's" ]] || fail "a refused run replaced the file $scratch/t"

# A TMPDIR on a read-only mount, which no one can write in, root included: a bind mount in a
# mount namespace of the run's own, which goes when the run ends.
command -v unshare > /dev/null || fail "unshare (util-linux) is needed to give TMPDIR a read-only mount"
read_only_mount="$scratch/read-only-mount"
mkdir "$read_only_mount"
namespace=(unshare --mount)
if [[ "$(id -u)" != 0 ]]; then
    namespace=(unshare --map-root-user --mount)
fi
status=0
"${namespace[@]}" bash -c '
    mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" || exit 99
    touch "$1/written" 2> /dev/null && exit 98
    export TMPDIR="$1"
    shift
    exec bash "$@"' - "$read_only_mount" "$install" "$tarball" "$sum" "$scratch/read-only-mount-prefix" \
    > /dev/null 2> "$scratch/read-only-mount.err" || status=$?
case $status in
    0) fail "an install with its TMPDIR on a read-only mount ran" ;;
    98) fail "the read-only mount could be written in" ;;
    99) fail "no read-only mount for TMPDIR could be made: $(cat "$scratch/read-only-mount.err")" ;;
esac
grep -qF "TMPDIR=$read_only_mount is not a folder this run can write in" "$scratch/read-only-mount.err" \
    || fail "a TMPDIR on a read-only mount: $(cat "$scratch/read-only-mount.err")"
[[ ! -e "$scratch/read-only-mount-prefix" ]] || fail "a run with its TMPDIR on a read-only mount made its prefix"
echo "Bad arguments stop the run before it makes anything"
