#!/usr/bin/env bash
# The README and the pages under docs/ point at what is there:
#
#   document-links-check.sh SOURCE_DIR CTEST BUILD_DIR SCRATCH_DIR FRAMEWORK_MODULES_DIR
#
# - each relative link reaches a file of the repository, and a link to a heading
#   (page.md#anchor, or #anchor on the same page) reaches a heading of that page, with the
#   anchor GitHub makes of it;
# - each file of the repository named in the text (scripts/..., cmake/..., tests/...,
#   bench/..., host/..., src/..., docs/..., .ci/run) exists;
# - each quorind-render option named in the README's examples or docs/render.md's table is
#   one the command's usage text offers;
# - each test named is one CTest lists in BUILD_DIR (a test program's fixture or test by
#   its part of the name): a name in backticks in CamelCase is a test's unless it is a
#   benchmark program's or a word of the instrument's, the host's or the framework's
#   sources; and each pattern given to ctest -R (or run-sanitizers.sh's -R) selects a test.
set -euo pipefail

if [[ $# -ne 5 ]]; then
    echo "usage: document-links-check.sh SOURCE_DIR CTEST BUILD_DIR SCRATCH_DIR FRAMEWORK_MODULES_DIR" >&2
    exit 2
fi
ctest="$2"
build="$3"
scratch="$4"
framework="$5"
for folder in "$build" "$framework"; do
    if [[ ! -d "$folder" ]]; then
        echo "document-links-check: no folder $folder" >&2
        exit 1
    fi
done
cd "$1"

pages=(README.md docs/*.md)
failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

# A page's text outside its fenced code blocks.
prose() {
    awk '/^```/ { fenced = !fenced; next } !fenced' "$1"
}

# A page's heading anchors as GitHub makes them: lower case, punctuation dropped, each
# space a hyphen.
anchors() {
    prose "$1" | sed -n 's/^#\{1,6\} \{1,\}//p' | tr 'A-Z' 'a-z' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

# Each page's anchors, one a line, read once.
declare -A page_anchors
for page in "${pages[@]}"; do
    page_anchors["$page"]="$(anchors "$page")"
done

for page in "${pages[@]}"; do
    folder="$(dirname "$page")"
    while IFS= read -r target; do
        case "$target" in
            http://* | https://* | mailto:*) continue ;;
        esac
        path="${target%%#*}"
        anchor=""
        if [[ "$target" == *"#"* ]]; then
            anchor="${target#*#}"
        fi
        file="$page"
        if [[ -n "$path" ]]; then
            file="$folder/$path"
            if [[ "$folder" == "." ]]; then
                file="$path"
            fi
        fi
        if [[ ! -e "$file" ]]; then
            fail "$page: the link ($target) names $file, which is not there"
        elif [[ -n "$anchor" ]]; then
            if [[ "$file" != *.md ]]; then
                fail "$page: the link ($target) names a heading in $file, which is no page"
            elif [[ -z "${page_anchors[$file]+set}" ]]; then
                page_anchors["$file"]="$(anchors "$file")"
            fi
            if [[ $'\n'"${page_anchors[$file]:-}"$'\n' != *$'\n'"$anchor"$'\n'* ]]; then
                fail "$page: the link ($target) names no heading of $file"
            fi
        fi
    done < <(prose "$page" | grep -oE '\]\([^)]+\)' | sed -e 's/^](//' -e 's/)$//')

    # Repository files named anywhere on the page, code blocks included; a name that goes on
    # with a placeholder (cmake/juce-<version>/) names no one file.
    while IFS= read -r named; do
        if [[ "$named" == *"<" ]]; then
            continue
        fi
        named="${named%.}"
        if [[ ! -e "$named" ]]; then
            fail "$page: names $named, which is not in the repository"
        fi
    done < <(grep -oE '(^|[][ `"(])((scripts|cmake|tests|bench|host|src|docs)(/[A-Za-z0-9_.-]+)+|\.ci/run)<?' "$page" \
                 | sed -E 's/^[][ `"(]//')
done

# The offline host's options, against its usage text.
usage="$(sed -n '/const char\* const usage =/,/;$/p' host/main.cpp)"
while IFS= read -r option; do
    if ! grep -qE -- "\"  $option( |\\\\n)" <<< "$usage"; then
        fail "quorind-render offers no $option, which the README or docs/render.md names"
    fi
done < <( { grep -E 'quorind-render ' README.md; grep -E '^\| `--' docs/render.md; } \
              | grep -oE -- '--[a-z][a-z-]*' | sort -u)

# The tests CTest lists, those it discovers in the test program included; listed from a
# scratch folder, since CTest writes its log where it runs and in the build folder it would
# overwrite the log of the run this check is part of.
rm -rf "$scratch"
mkdir -p "$scratch"
printf 'subdirs([==[%s]==])\n' "$build" > "$scratch/CTestTestfile.cmake"
test_names="$(cd "$scratch" && "$ctest" -N | sed -n 's/^ *Test *#[0-9]*: //p')"
if [[ -z "$test_names" ]]; then
    fail "CTest lists no test in $build"
fi
declare -A known_tests
while IFS= read -r test; do
    if [[ -z "$test" ]]; then
        continue
    fi
    known_tests["$test"]=1
    # A test program's tests are listed as Fixture.Test (Prefix/Fixture.Test/N where
    # parameterised); the docs may name either part.
    IFS='./' read -r -a parts <<< "$test"
    for part in "${parts[@]}"; do
        known_tests["$part"]=1
    done
done <<< "$test_names"

# The text of a page's code: each line of a fenced block, each `span` of the prose.
code() {
    awk '/^```/ { fenced = !fenced; next }
         fenced { print; next }
         { while (match($0, /`[^`]+`/)) { print substr($0, RSTART + 1, RLENGTH - 2); $0 = substr($0, RSTART + RLENGTH) } }' "$1"
}

names_checked=0
for page in "${pages[@]}"; do
    while IFS= read -r name; do
        # CamelCase: a capital first, at least one more, and small letters.
        if [[ ! "$name" =~ ^[A-Z][A-Za-z0-9]*$ || ! "$name" =~ [a-z] || ! "$name" =~ ^.[^A-Z]*[A-Z] ]]; then
            continue
        fi
        if [[ -n "${known_tests[$name]+set}" ]]; then
            names_checked=$((names_checked + 1))
        elif [[ ! -f "bench/$name.cpp" ]] && ! grep -rqw -- "$name" src host "$framework"; then
            fail "$page: names $name, which is no test CTest lists, no benchmark program and no word of the sources"
        fi
    done < <(code "$page" | sort -u)

    while IFS= read -r pattern; do
        names_checked=$((names_checked + 1))
        if ! grep -qE -- "$pattern" <<< "$test_names"; then
            fail "$page: -R $pattern selects no test CTest lists"
        fi
    done < <(code "$page" | grep -E '(^|[ /])(ctest|run-sanitizers\.sh) ' \
                 | grep -oE -- ' -R +[^ ]+' | sed -E 's/^ -R +//' | sort -u)
done
if [[ $names_checked -eq 0 ]]; then
    fail "the documents name no test, so none was checked: a name in backticks in CamelCase is taken for one"
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures of the documents' references do not hold" >&2
    exit 1
fi
echo "Every link, named file, render option and the $names_checked test names and patterns in README.md and docs/ hold"
