#!/usr/bin/env bash
# Checks that every C++ source under src/, tests/, tools/ and bench/ follows the
# checked-in .clang-format. Changes nothing; lists the files that do not follow
# it and exits 1. Fix them with: clang-format -i FILE...
#
# Usage: bash scripts/check-format.sh [ROOT]   (ROOT: the source tree, default
# the one this script is in)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (Debian package clang-format)" >&2
  exit 2
fi

dirs=()
for d in src tests tools bench; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -eq 0 ] && { echo "check-format: no source folders in $(pwd)" >&2; exit 2; }

count=$(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | wc -l)
# One clang-format per file, several at once; the names of those that differ.
# shellcheck disable=SC2016  # the inner script expands its own arguments
mapfile -t bad < <(
  find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 -r -n 8 -P "$(nproc 2>/dev/null || echo 2)" sh -c '
      cf=$1; shift
      for f; do "$cf" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done
    ' sh "$clang_format" |
    sort)

if [ ${#bad[@]} -ne 0 ]; then
  echo "check-format: ${#bad[@]} of $count files do not follow .clang-format:"
  printf '  %s\n' "${bad[@]}"
  echo "check-format: fix with: clang-format -i FILE..."
  exit 1
fi
echo "check-format: all $count files follow .clang-format"
