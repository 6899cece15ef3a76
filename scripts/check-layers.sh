#!/usr/bin/env bash
# Checks that the folders under src/ include each other only downwards. The
# layers, lowest first (folders on one line are at the same level and may not
# include each other):
#
#   platform
#   text screen report
#   board
#   qwk
#   archiver
#   export import
#   run
#
# A file may include its own folder and any lower layer. An include of a folder
# that is not a layer (test support, gtest, ...) is allowed only in *_test.cpp.
# Prints FILE:LINE: and the include for each one against the order; exits 1.
#
# Usage: bash scripts/check-layers.sh [ROOT]   (ROOT: the source tree, default
# the one this script is in)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers='platform
text screen report
board
qwk
archiver
export import
run'

[ -d src ] || { echo "check-layers: no src/ in $(pwd)" >&2; exit 2; }

mapfile -d '' -t files < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ ${#files[@]} -eq 0 ] && { echo "check-layers: no sources under src/" >&2; exit 2; }

awk -v layers="$layers" '
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], names, " ")
        for (j = 1; j <= m; ++j) level[names[j]] = i
      }
      bad = 0
    }
    FNR == 1 {
      # src/FOLDER/...: the folder the file belongs to.
      split(FILENAME, parts, "/")
      own = parts[2]
      is_test = FILENAME ~ /_test\.cpp$/
      if (!(own in level) && FILENAME ~ /^src\/[^\/]+\//) {
        printf "%s: folder src/%s/ is not in the layer order (scripts/check-layers.sh)\n", FILENAME, own
        bad++
      }
    }
    /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
      match($0, /"[^"\/]+\//)
      target = substr($0, RSTART + 1, RLENGTH - 2)
      if (target == own) next
      if (!(target in level)) {
        if (is_test) next
        why = "folder not in the layers, allowed only in *_test.cpp"
      } else if (!(own in level)) {
        next  # reported once above
      } else if (level[target] < level[own]) {
        next
      } else if (level[target] == level[own]) {
        why = own " and " target " are at the same level"
      } else {
        why = target " is above " own
      }
      line = $0
      sub(/^[ \t]+/, "", line)
      printf "%s:%d: %s  (%s)\n", FILENAME, FNR, line, why
      bad++
    }
    END {
      if (bad) {
        printf "check-layers: %d include(s) against the layer order\n", bad
        exit 1
      }
      print "check-layers: every include under src/ follows the layer order"
    }' "${files[@]}"
