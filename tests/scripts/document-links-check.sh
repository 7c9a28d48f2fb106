#!/usr/bin/env bash
# The README and the pages under docs/ point at what is there:
#
#   document-links-check.sh SOURCE_DIR
#
# - each relative link reaches a file of the repository, and a link to a heading
#   (page.md#anchor, or #anchor on the same page) reaches a heading of that page, with the
#   anchor GitHub makes of it;
# - each file of the repository named in the text (scripts/..., cmake/..., tests/...,
#   bench/..., host/..., src/..., docs/..., .ci/run) exists;
# - each quorind-render option named in the README's examples or docs/render.md's table is
#   one the command's usage text offers.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: document-links-check.sh SOURCE_DIR" >&2
    exit 2
fi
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

if [[ $failures -gt 0 ]]; then
    echo "$failures of the documents' references do not hold" >&2
    exit 1
fi
echo "Every link, named file and render option in README.md and docs/ holds"
