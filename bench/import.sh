#!/usr/bin/env bash
# Import speed and memory on a large message base, measured.
#
# Makes a board with the sample-board maker (62,000 index entries over 200
# areas, 30,000 live messages and 32,000 deleted entries: the export's full
# board would leave only 767 message numbers, too few for the packet) and a
# reply packet of 2,000 replies of about 1,500 characters, in turn into the
# local area 1, the echomail area 2 and the netmail area 3. It times each
# case several times on this machine, the cases taking turns, and prints the
# medians (and the fastest runs):
#
#   (a) deskmail importing the packet into the board as it was made: 2,000
#       postings, each made all or nothing by the posting journal with its
#       disk syncs (fdatasync)
#   (b) the same packet imported again into the board (a) left: every reply
#       is in the journal and is passed over (the base has no room for the
#       packet a second time, so the import measures it again without them)
#   (c) the sync floor: dd writing as many 4 KiB blocks as (a) makes disk
#       syncs, each block synced (oflag=dsync)
#
# and the peak memory of (a) on this board and on a base of 1,000 entries,
# the system calls of one run of (a) and the goals met or missed.
# It installs nothing; it says what is missing. Run it after
# `bash scripts/test.sh` or `cmake --build build`.
#
# usage: bench/import.sh [--bin DIR] [--runs N] [--keep]
#   --bin DIR  where deskmail, PKZIP.EXE, PKUNZIP.EXE, deskmail-sampleboard
#              and deskmail-benchreplies are (default: build/bin of this
#              checkout)
#   --runs N   timed runs per case, the median is shown (default 3)
#   --keep     keep the work directory (its path is printed)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bin="$repo/build/bin"
runs=3
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--bin DIR] [--runs N] [--keep]" >&2; exit 2 ;;
  esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "--runs needs a positive number" >&2; exit 2 ;; esac

# --- What the benchmark needs ---------------------------------------------------

missing=()
for tool in dd stat mktemp awk strace sync; do
  case $tool in
    awk) package=mawk ;;
    strace) package=$tool ;;
    *) package=coreutils ;;
  esac
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool (Debian package: $package)")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (Debian package: time)")
for program in deskmail deskmail-sampleboard deskmail-benchreplies PKZIP.EXE PKUNZIP.EXE; do
  [ -x "$bin/$program" ] || missing+=("$bin/$program (build it: cmake --build build)")
done
if [ -z "${EPOCHREALTIME:-}" ]; then missing+=("bash 5 or later (for EPOCHREALTIME)"); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "The benchmark needs what is missing here:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/deskmail-bench.XXXXXX")
work=$(cd "$work" && pwd)
cleanup() {
  if [ "$keep" = 1 ]; then echo "Work directory kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The program runs in batch: no pauses, no screen, in the node directory
# "node" that holds the packet; the companion PKUNZIP.EXE is found beside
# the program.
export DESKMAIL_NOPAUSE=1 DESKMAIL_SCREEN=none
unset DESKMAIL_SCREEN_LOG NO_COLOR DESKMAIL_FAULT_WRITE DESKMAIL_FAULT_ARCHIVER_WRITE
board="$work/board"  # the board each run imports into, made afresh for each (a)
node="$work/node"
mkdir -p "$node"
cd "$work"

fail() {
  echo "bench: $*" >&2
  exit 1
}

# --- The board and the packet ---------------------------------------------------

entries=62000
live=30000
replies=2000
"$bin/deskmail-benchreplies" "$node/NORTHBBS.MSG" "$replies"
msg_bytes=$(stat -c %s "$node/NORTHBBS.MSG")
(cd "$node" && "$bin/PKZIP.EXE" -m NORTHBBS.REP NORTHBBS.MSG >/dev/null) || fail "PKZIP.EXE failed"
rep_bytes=$(stat -c %s "$node/NORTHBBS.REP")

size_of() { stat -c %s "$1"; }

# The board made afresh (its CONFIG.RA names its own directory as the message
# base, so a copy would not do), on the disk before the timed run: the run's
# syncs then write only what the import writes.
make_board() {  # make_board ENTRIES LIVE
  rm -rf "$board"
  "$bin/deskmail-sampleboard" "$board" --entries "$1" --live "$2" >/dev/null
  sync
}

import_packet() { (cd "$node" && RA=$board "$bin/deskmail" /R /F:NORTHBBS); }

# One import first, to check what it posts and what the second one passes over.
make_board "$entries" "$live"
hdr_made=$(size_of "$board/MSGHDR.BBS")
[ "$hdr_made" -eq $((entries * 187)) ] || fail "MSGHDR.BBS holds $((hdr_made / 187)) headers, not $entries"
import_packet >/dev/null 2>&1 </dev/null || fail "the import failed"
hdr_after=$(size_of "$board/MSGHDR.BBS")
txt_after=$(size_of "$board/MSGTXT.BBS")
posted=$(((hdr_after - hdr_made) / 187))
[ "$posted" -eq "$replies" ] || fail "the import posted $posted replies, not $replies"
journal_entries=$((($(size_of "$board/DMJOURNL.BBS") - 1024) / 24))
[ "$journal_entries" -eq "$replies" ] || fail "the journal holds $journal_entries replies, not $replies"
DESKMAIL_SCREEN_LOG="$work/second.log" import_packet >/dev/null 2>&1 </dev/null ||
  fail "the second import failed"
[ "$(size_of "$board/MSGHDR.BBS")" -eq "$hdr_after" ] || fail "the second import posted replies again"
# Passed over, not refused: the base has no room for the packet a second time.
grep -q "$replies replies were posted before: passed over" "$work/second.log" ||
  fail "the second import did not pass the replies over"
txt_records=$((txt_after / 256))
[ "$txt_records" -le 65535 ] || fail "the texts take $txt_records MSGTXT.BBS records, more than 65,535"

# The disk syncs and system calls of one import.
make_board "$entries" "$live"
(cd "$node" && RA=$board "$(command -v strace)" -f -c -o "$work/strace.txt" \
  "$bin/deskmail" /R /F:NORTHBBS) >/dev/null 2>&1 </dev/null
calls() { awk -v n="$1" '$NF == n { print ($4 ~ /^[0-9]+$/) ? $4 : $3; f = 1 } END { if (!f) print 0 }' "$work/strace.txt"; }
syncs=$(($(calls fdatasync) + $(calls fsync)))
syscalls=$(awk '$NF == "total" { print $4 }' "$work/strace.txt")
writes=$(($(calls write) + $(calls pwrite64)))
opens=$(calls openat)

# --- Timing ---------------------------------------------------------------------

# shellcheck source=timing.sh
. "$repo/bench/timing.sh"

sync_floor() {
  dd if=/dev/zero of="$work/floor.dat" bs=4K count="$syncs" oflag=dsync status=none
}

echo "DeskMail import benchmark, $(date '+%Y-%m-%d %H:%M'), $(uname -srm), $(nproc) CPUs"
echo "Board: $entries index entries over 200 areas ($live live, $((entries - live)) deleted);" \
  "after the import MSGTXT.BBS holds $txt_records of 65,535 records"
echo "Packet: $replies replies (local, echomail, netmail in turn), NORTHBBS.MSG $msg_bytes bytes," \
  "NORTHBBS.REP $rep_bytes bytes"
echo "One import: $syncs disk syncs, $writes writes, $opens opens, $syscalls system calls in all (strace -f -c)"
echo "Median of $runs runs after one warm-up, the cases taking turns, the board on disk before each:"
echo

# One sample of a case, its preparation untimed. (b) imports into the board
# that the (a) before it left.
sample() {
  case $1 in
    a) make_board "$entries" "$live"; timed 0 import_packet ;;
    b) timed 0 import_packet ;;
    c) rm -f "$work/floor.dat"; sync; timed 0 sync_floor ;;
  esac
}

cases=(a b c)
declare -A samples
for ((round = 0; round <= runs; round++)); do
  for c in "${cases[@]}"; do
    t=$(sample "$c")
    [ "$round" -eq 0 ] || samples[$c]+="$t "
  done
done
declare -A med fast
for c in "${cases[@]}"; do
  # shellcheck disable=SC2086  # the samples are words
  med[$c]=$(median_ms ${samples[$c]})
  # shellcheck disable=SC2086
  fast[$c]=$(fastest_ms ${samples[$c]})
done

# Peak memory of (a) on the large board and on the small one.
make_board "$entries" "$live"
m_a=$(cd "$node" && peak_kib env RA="$board" "$bin/deskmail" /R /F:NORTHBBS)
make_board 1000 516
m_a_small=$(cd "$node" && peak_kib env RA="$board" "$bin/deskmail" /R /F:NORTHBBS)

# --- Report ---------------------------------------------------------------------

per_posting=$(awk -v t="${med[a]}" -v n="$replies" 'BEGIN { printf "%.2f", t / n }')
per_reply_b=$(awk -v t="${med[b]}" -v n="$replies" 'BEGIN { printf "%.3f", t / n }')
r_a=$(ratio "${med[a]}" "${med[c]}")
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
spread=$(awk -v a="$m_a" -v b="$m_a_small" 'BEGIN { d = (a > b ? a - b : b - a) / (a < b ? a : b) * 100; printf "%.1f", d }')

row() { printf '%-58s %9s %9s   %s\n' "$@"; }
row "" "median" "fastest" ""
row "(a) import of $replies replies, journal and syncs included" "${med[a]}" "${fast[a]}" "ms   $per_posting ms a posting"
row "(b) the same packet again: every reply passed over" "${med[b]}" "${fast[b]}" "ms   $per_reply_b ms a reply"
row "(c) sync floor: $syncs synced 4 KiB writes (dd oflag=dsync)" "${med[c]}" "${fast[c]}" "ms   (a) is x$r_a of it"
echo
echo "Peak memory (maximum resident set size, /usr/bin/time -v):"
printf '  %-60s %8s KiB  %s\n' "(a) large board, deskmail or its unpacker child" "$m_a" "$(mib "$m_a")"
printf '  %-60s %8s KiB  (large board: %s %% more or less)\n' "(a) base of 1,000 entries" "$m_a_small" "$spread"
echo
echo "Goals:"
printf '  %-58s x%-6s %s\n' "(a) within 2x the sync floor (c)" "$r_a" "$(verdict "$r_a" 2)"
printf '  %-58s %-7s %s\n' "(b) under 1 s" "${med[b]} ms" "$(verdict "${med[b]}" 1000)"
printf '  %-58s %-7s %s\n' "peak memory of an import under 16 MiB" "$(mib "$m_a")" "$(verdict "$m_a" 16384)"
printf '  %-58s %-7s %s\n' "peak memory within 10 % between 1,000 and 62,000 entries" "$spread %" \
  "$(verdict "$spread" 10)"
