#!/usr/bin/env bash
# Checks that every C and C++ source of the tree (the files git tracks, *.c *.cc *.cpp *.h *.hpp) is
# formatted as .clang-format says, without changing any. Another major version of clang-format formats
# some constructs differently, so the check uses the one the tree is formatted with: 14, Debian 12's
# package clang-format (scripts/packages.txt). Fails listing the files that differ and their first
# differences; `clang-format-14 -i <file>...` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
        formatter="$candidate"
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "format check: needs clang-format 14 (Debian 12: apt-get install clang-format)" >&2
    exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
else
    # A copy of the tree without git: the same kinds of file, outside the build folders.
    mapfile -d '' files < <(find . -path './build*' -prune -o -type f \
        \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0)
fi

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
if "$formatter" --dry-run -Werror "${files[@]}" 2> "$report"; then
    echo "format check: ${#files[@]} files as .clang-format says"
    exit 0
fi
mapfile -t differing < <(grep -o '^[^:]*:[0-9]*:[0-9]*: error: code should be clang-formatted' "$report" |
    cut -d: -f1 | sort -u)
if [ ${#differing[@]} -eq 0 ]; then
    # clang-format itself failed (an unreadable file, a broken .clang-format): show what it said.
    cat "$report" >&2
    exit 1
fi
echo "format check: ${#differing[@]} of ${#files[@]} files differ from .clang-format:" >&2
printf '  %s\n' "${differing[@]}" >&2
echo "first differences:" >&2
head -n 30 "$report" >&2
echo "to format them: $formatter -i <file>..." >&2
exit 1
