#!/usr/bin/env bash
# Export speed and memory on a full message base, measured.
#
# Makes a full board with the sample-board maker (62,000 index entries over
# 200 areas: 32,000 live messages, 30,000 deleted entries interleaved), then
# times each case several times on this machine, the cases taking turns, and
# prints the medians (and the fastest runs):
#
#   (a) the physical floor: cat reads MSGIDX.BBS, MSGHDR.BBS and MSGTXT.BBS
#       whole, dd writes a file as large as the packet's MESSAGES.DAT
#   (b) deskmail exporting every message for Joe Blow, the archiver included
#   (c) the same with no archiver beside the program, in the current
#       directory or on PATH
#   (d) an export for Idle Reader, who has read everything: the pure scan
#   (e) the companion PKZIP.EXE -es against zip -1 on the same packet files,
#       time and size
#   (f) the packet check alone (deskmail-packetcheck, timed inside) on the
#       packet (e) makes: what the check that ends (b) costs
#
# and (b) against its own floor, (a) plus zip -1 of the packet files; the
# peak memory, the read calls of (c) and the goals met or missed.
# It installs nothing; it says what is missing. Run it after
# `bash scripts/test.sh` or `cmake --build build`.
#
# usage: bench/export.sh [--bin DIR] [--runs N] [--keep]
#   --bin DIR  where deskmail, PKZIP.EXE, deskmail-sampleboard and
#              deskmail-packetcheck are
#              (default: build/bin of this checkout)
#   --runs N   timed runs per case, the median is shown (default 5)
#   --keep     keep the work directory (its path is printed)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bin="$repo/build/bin"
runs=5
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
for tool in cat dd od stat mktemp awk zip strace; do
  case $tool in
    awk) package=mawk ;;
    zip | strace) package=$tool ;;
    *) package=coreutils ;;
  esac
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool (Debian package: $package)")
done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (Debian package: time)")
for program in deskmail deskmail-sampleboard deskmail-packetcheck PKZIP.EXE; do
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

# The program runs in batch: no pauses, no screen, and the run's own target
# directory "qwk" below the work directory, found case-blind as a sysop's
# /D:qwk would be.
export DESKMAIL_NOPAUSE=1 DESKMAIL_SCREEN=none
unset DESKMAIL_SCREEN_LOG NO_COLOR
full="$work/full"     # the full board
small="$work/small"   # a base of 1,000 entries, for the memory comparison
qwk="$work/qwk"
solo="$work/solo"     # deskmail alone, without its companion archivers
nopath="$work/nopath" # an empty directory as PATH: no archiver anywhere
mkdir -p "$qwk" "$solo" "$nopath"
cp "$bin/deskmail" "$solo/deskmail"
cd "$work"

fail() {
  echo "bench: $*" >&2
  exit 1
}

# --- The boards -----------------------------------------------------------------

entries=62000
live=32000
"$bin/deskmail-sampleboard" "$full" --entries "$entries" --live "$live" >/dev/null
"$bin/deskmail-sampleboard" "$small" --entries 1000 --live 516 >/dev/null

size_of() { stat -c %s "$1"; }
# Index entries whose MsgNumber is -1 (bytes FF FF).
deleted_entries() { od -An -v -tx1 -w3 "$1" | awk '$1 == "ff" && $2 == "ff" { n++ } END { print n + 0 }'; }

idx_bytes=$(size_of "$full/MSGIDX.BBS")
hdr_bytes=$(size_of "$full/MSGHDR.BBS")
txt_bytes=$(size_of "$full/MSGTXT.BBS")
txt_records=$((txt_bytes / 256))
deleted=$(deleted_entries "$full/MSGIDX.BBS")
[ "$idx_bytes" -eq $((entries * 3)) ] || fail "MSGIDX.BBS holds $((idx_bytes / 3)) entries, not $entries"
[ "$hdr_bytes" -eq $((entries * 187)) ] || fail "MSGHDR.BBS holds $((hdr_bytes / 187)) headers, not $entries"
[ "$deleted" -eq $((entries - live)) ] || fail "$deleted deleted entries, not $((entries - live))"
[ $((txt_bytes % 256)) -eq 0 ] || fail "MSGTXT.BBS is not a whole number of records"
[ "$txt_records" -le 65536 ] || fail "the texts take $txt_records MSGTXT.BBS records, more than 65,536"

# --- Timing ---------------------------------------------------------------------

# shellcheck source=timing.sh
. "$repo/bench/timing.sh"

clear_qwk() { rm -rf "$qwk"; mkdir "$qwk"; }

export_for() {  # export_for BOARD USER... : with the companion archivers
  local board=$1
  shift
  RA=$board "$bin/deskmail" "$@" /D:qwk /NU
}
export_solo() {  # the same with no archiver anywhere
  local board=$1
  shift
  RA=$board PATH=$nopath "$solo/deskmail" "$@" /D:qwk /NU
}

# One export first, to learn the size of MESSAGES.DAT and to check the run.
clear_qwk
export_solo "$full" Joe Blow >/dev/null 2>&1 </dev/null || fail "the export for Joe Blow failed"
[ -f "$qwk/MESSAGES.DAT" ] || fail "the export wrote no MESSAGES.DAT"
[ ! -e "$qwk/DESKMAIL.QWK" ] || fail "an archiver was found although none should be"
dat_bytes=$(size_of "$qwk/MESSAGES.DAT")
exported=0  # one record per exported message in the area index files
for f in "$qwk"/[0-9][0-9][0-9].NDX; do exported=$((exported + $(size_of "$f") / 5)); done
clear_qwk
export_for "$full" Joe Blow >/dev/null 2>&1 </dev/null || fail "the export with the archiver failed"
[ -f "$qwk/DESKMAIL.QWK" ] || fail "the export with the archiver made no DESKMAIL.QWK"

echo "DeskMail export benchmark, $(date '+%Y-%m-%d %H:%M'), $(uname -srm), $(nproc) CPUs"
echo "Board: $entries index entries over 200 areas ($live live, $deleted deleted);" \
  "MSGIDX.BBS $idx_bytes, MSGHDR.BBS $hdr_bytes, MSGTXT.BBS $txt_bytes bytes ($txt_records of 65,536 records)"
echo "Packet for Joe Blow: $exported messages, MESSAGES.DAT $dat_bytes bytes"
echo "Median of $runs runs after one warm-up, the cases taking turns, files in the page cache:"
echo

floor() {
  cat "$full/MSGIDX.BBS" "$full/MSGHDR.BBS" "$full/MSGTXT.BBS" >/dev/null &&
    dd if=/dev/zero of="$work/floor.dat" bs=64K count="$dat_bytes" iflag=count_bytes status=none
}
startup() { (unset RA && exec "$bin/deskmail" Joe Blow); }

# (e) packs the packet files that (c) leaves, with each archiver.
clear_qwk
export_solo "$full" Joe Blow >/dev/null 2>&1 </dev/null
packet="$work/packet"
rm -rf "$packet"
mv "$qwk" "$packet"
mkdir "$qwk"
pkzip_run() { (cd "$packet" && "$bin/PKZIP.EXE" -es T.QWK MESSAGES.DAT '???.NDX' PERSONAL.NDX CONTROL.DAT); }
zip_run() { (cd "$packet" && zip -1 -q T.ZIP MESSAGES.DAT [0-9][0-9][0-9].NDX PERSONAL.NDX CONTROL.DAT); }
# (f) checks the packet (e) packs against the packet files it was packed from;
# the tool measures the check itself, as an export runs it, without its own
# start-up.
check_run() { "$bin/deskmail-packetcheck" "$@" "$packet" "$packet/T.QWK" Joe Blow; }
pkzip_run >/dev/null 2>&1 </dev/null || fail "PKZIP.EXE could not pack the packet files"
check_run >/dev/null 2>&1 </dev/null || fail "the packet check failed on a sound packet: $(check_run)"

# One sample of a case, its preparation untimed.
sample() {
  case $1 in
    a) rm -f "$work/floor.dat"; timed 0 floor ;;
    b) clear_qwk; timed 0 export_for "$full" Joe Blow ;;
    c) clear_qwk; timed 0 export_solo "$full" Joe Blow ;;
    d) clear_qwk; timed 0 export_for "$full" Idle Reader ;;
    idx) timed 0 cat "$full/MSGIDX.BBS" ;;
    start) timed 1 startup ;;  # 1: the exit code for a missing RA
    pkzip) rm -f "$packet/T.QWK"; timed 0 pkzip_run ;;
    zip) rm -f "$packet/T.ZIP"; timed 0 zip_run ;;
    check) check_run --time </dev/null ;;  # on the T.QWK of the pkzip case before it
  esac
}

# The cases take turns, round after round, so that a change in the load of
# the machine during the run falls on all of them alike; round 0 warms up.
cases=(a b c d idx start pkzip zip check)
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
pkzip_bytes=$(size_of "$packet/T.QWK")
zip_bytes=$(size_of "$packet/T.ZIP")

# Peak memory.
clear_qwk; m_b=$(peak_kib env RA="$full" "$bin/deskmail" Joe Blow /D:qwk /NU)
clear_qwk; m_c=$(peak_kib env RA="$full" PATH="$nopath" "$solo/deskmail" Joe Blow /D:qwk /NU)
clear_qwk; m_d=$(peak_kib env RA="$full" "$bin/deskmail" Idle Reader /D:qwk /NU)
clear_qwk; m_b_small=$(peak_kib env RA="$small" "$bin/deskmail" Joe Blow /D:qwk /NU)
clear_qwk; m_c_small=$(peak_kib env RA="$small" PATH="$nopath" "$solo/deskmail" Joe Blow /D:qwk /NU)
clear_qwk; m_pkzip=$(cd "$packet" && rm -f T.QWK && peak_kib "$bin/PKZIP.EXE" -es T.QWK MESSAGES.DAT '???.NDX' PERSONAL.NDX CONTROL.DAT)

# Read calls of (c): every system call that reads a file, in every process.
clear_qwk
RA=$full PATH=$nopath "$(command -v strace)" -f -c -o "$work/strace.txt" \
  -e trace=read,pread64,readv,preadv,preadv2 "$solo/deskmail" Joe Blow /D:qwk /NU >/dev/null 2>&1 </dev/null
reads=$(awk '$NF ~ /^(read|pread64|readv|preadv|preadv2)$/ { n += ($4 ~ /^[0-9]+$/) ? $4 : $3 } END { print n + 0 }' \
  "$work/strace.txt")
read_only=$(awk '$NF == "read" { print ($4 ~ /^[0-9]+$/) ? $4 : $3 }' "$work/strace.txt")
clear_qwk
RA=$full PATH=$nopath "$(command -v strace)" -f -c -o "$work/strace-all.txt" \
  "$solo/deskmail" Joe Blow /D:qwk /NU >/dev/null 2>&1 </dev/null
syscalls=$(awk '$NF == "total" { print $4 }' "$work/strace-all.txt")

# --- Report ---------------------------------------------------------------------

r_b=$(ratio "${med[b]}" "${med[a]}")
r_c=$(ratio "${med[c]}" "${med[a]}")
r_d=$(ratio "${med[d]}" "${med[a]}")
scan_floor=$(awk -v a="${med[idx]}" -v b="${med[start]}" 'BEGIN { printf "%.1f", a + b }')
r_scan=$(ratio "${med[d]}" "$scan_floor")
r_e=$(ratio "${med[pkzip]}" "${med[zip]}")
speedup_e=$(ratio "${med[zip]}" "${med[pkzip]}")
size_e=$(awk -v p="$pkzip_bytes" -v z="$zip_bytes" 'BEGIN { printf "%+.1f", (p - z) / z * 100 }')
# The floor of the export with the archiver: reading the base, writing the
# packet and zip -1 of the packet files.
r_check=$(awk -v c="${med[check]}" -v b="${med[b]}" 'BEGIN { printf "%.1f", c / b * 100 }')
full_floor=$(awk -v a="${med[a]}" -v z="${med[zip]}" 'BEGIN { printf "%.1f", a + z }')
r_full=$(ratio "${med[b]}" "$full_floor")
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
spread() { awk -v a="$1" -v b="$2" 'BEGIN { d = (a > b ? a - b : b - a) / (a < b ? a : b) * 100; printf "%.1f", d }'; }
sp_b=$(spread "$m_b" "$m_b_small")
sp_c=$(spread "$m_c" "$m_c_small")
worst_kib=$(printf '%s\n' "$m_b" "$m_c" "$m_d" "$m_pkzip" | sort -n | tail -1)
worst_spread=$(printf '%s\n' "$sp_b" "$sp_c" | sort -g | tail -1)

row() { printf '%-58s %8s %8s   %s\n' "$@"; }
row "" "median" "fastest" ""
row "(a) floor: cat the three base files, dd MESSAGES.DAT's size" "${med[a]}" "${fast[a]}" "ms"
row "(b) export for Joe Blow, archiver included" "${med[b]}" "${fast[b]}" "ms   x$r_b of (a)"
row "(c) export for Joe Blow, no archiver" "${med[c]}" "${fast[c]}" "ms   x$r_c of (a) (fastest runs: x$(ratio "${fast[c]}" "${fast[a]}"))"
row "(d) export for Idle Reader: nothing new, the pure scan" "${med[d]}" "${fast[d]}" "ms   x$r_d of (a)"
row "    cat MSGIDX.BBS alone" "${med[idx]}" "${fast[idx]}" "ms"
row "    start-up: deskmail with RA unset, ends at once" "${med[start]}" "${fast[start]}" "ms"
row "    MSGIDX.BBS alone + start-up" "$scan_floor" "" "ms   (d) is x$r_scan of it"
row "(e) PKZIP.EXE -es on the packet files" "${med[pkzip]}" "${fast[pkzip]}" "ms   $pkzip_bytes bytes"
row "    zip -1 on the same files" "${med[zip]}" "${fast[zip]}" "ms   $zip_bytes bytes; PKZIP is x$r_e of it"
row "    PKZIP.EXE against zip -1" "" "" "${speedup_e} times as fast, output ${size_e} %"
row "(f) packet check alone on the packet of (e)" "${med[check]}" "${fast[check]}" "ms   $r_check % of (b)"
row "(b) against (a) + zip -1: read, write and pack" "$full_floor" "" "ms   (b) is x$r_full of it"
echo
echo "Peak memory (maximum resident set size, /usr/bin/time -v):"
printf '  %-60s %8s KiB  %s\n' "(b) full base, deskmail or its archiver child" "$m_b" "$(mib "$m_b")"
printf '  %-60s %8s KiB  %s\n' "(c) full base" "$m_c" "$(mib "$m_c")"
printf '  %-60s %8s KiB  %s\n' "(d) full base" "$m_d" "$(mib "$m_d")"
printf '  %-60s %8s KiB  (full base: %s %% more or less)\n' "(b) base of 1,000 entries" "$m_b_small" "$sp_b"
printf '  %-60s %8s KiB  (full base: %s %% more or less)\n' "(c) base of 1,000 entries" "$m_c_small" "$sp_c"
printf '  %-60s %8s KiB\n' "    PKZIP.EXE -es alone on the full packet" "$m_pkzip"
echo
echo "System calls of (c) on the full base (strace -f -c): $reads read calls" \
  "(read ${read_only:-0}, the rest pread64), $syscalls system calls in all"
echo
echo "Goals:"
printf '  %-58s x%-6s %s\n' "(c) within 3x the floor (a)" "$r_c" "$(verdict "$r_c" 3)"
printf '  %-58s x%-6s %s\n' "(d) within 2x MSGIDX.BBS alone + start-up" "$r_scan" "$(verdict "$r_scan" 2)"
printf '  %-58s %-7s %s\n' "peak memory of an export under 16 MiB" "$(mib "$worst_kib")" \
  "$(verdict "$worst_kib" 16384)"
printf '  %-58s %-7s %s\n' "peak memory within 10 % between 1,000 and 62,000 entries" "$worst_spread %" \
  "$(verdict "$worst_spread" 10)"
printf '  %-58s x%-6s %s\n' "(e) PKZIP.EXE at least 3 times as fast as zip -1" "$speedup_e" \
  "$(awk -v v="$speedup_e" 'BEGIN { print (v >= 3 ? "met" : "MISSED") }')"
printf '  %-58s %-7s %s\n' "(e) PKZIP.EXE's output at most 5 % larger than zip -1's" "$size_e %" \
  "$(verdict "$size_e" 5)"
printf '  %-58s x%-6s %s\n' "(b) within 1.5x (a) + zip -1" "$r_full" "$(verdict "$r_full" 1.5)"
printf '  %-58s %-7s %s\n' "(c) fewer than 2,000 read calls" "$reads" "$(verdict "$reads" 1999)"
printf '  %-58s %-7s %s\n' "(f) the packet check under 10 % of (b)" "$r_check %" \
  "$(verdict "$r_check" 10)"
