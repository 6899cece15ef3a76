#!/usr/bin/env bash
# Runs an export and an import of the sample board once with the Linux build
# and once with the Windows folder under wine, on the same input, and
# compares what they leave: every board file, the packet's members (names,
# order and bytes; the zip itself holds file times), the reply packet and the
# screen logs, and the exit codes.
#   scripts/windows-compare.sh WINDOWS-FOLDER WORK-DIR
# The Linux build is build/ (made here when missing). Both runs see the board
# as C:\RA through DESKMAIL_DRIVE_C, at the same fixed time (libfaketime,
# which reaches wine's clock as well), so every text they show is the same.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C TZ=UTC

windows=$(realpath "$1")
work=$(realpath -m "$2")
clock='2026-12-20 10:00:00'

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target deskmail PKZIP.EXE PKUNZIP.EXE deskmail-sampleboard >/dev/null

# column TEXT WIDTH: TEXT cut or blank-filled to WIDTH bytes.
column() { printf '%-*.*s' "$2" "$2" "$1"; }

# reply STATUS CONFERENCE TO FROM SUBJECT REFERENCE LINE...: one reply of a
# QWK reply file, its header block and its text blocks (lines ended by 0xE3,
# the last block filled with blanks).
reply() {
  local status=$1 conference=$2 to=$3 from=$4 subject=$5 reference=$6 text=""
  shift 6
  local line
  for line in "$@"; do text+="$line"$'\xE3'; done
  local blocks=$(((${#text} + 127) / 128))
  column "$status" 1
  column "" 7
  column "12-19-26" 8
  column "21:30" 5
  column "$to" 25
  column "$from" 25
  column "$subject" 25
  column "" 12
  column "$reference" 8
  column "$((blocks + 1))" 6
  printf '\xE1'
  printf "\\x$(printf %02x $((conference & 255)))\\x$(printf %02x $((conference >> 8)))"
  column "" 3
  column "$text" $((blocks * 128))
}

# The input both runs start from: the sample board with its message base
# path as the board would hold it, C:\RA\, and Joe Blow's reply packet: a
# reply in a local area (a high character and a tagline for /S), one in an
# echomail area answering a message, and one in an area he may not read.
input=$work/input
rm -rf "$work" && mkdir -p "$input/c/QWK" "$input/work"
build/bin/deskmail-sampleboard "$input/c/RA" >/dev/null
{ printf '\x06'; column 'C:\RA\' 60; } | dd of="$input/c/RA/CONFIG.RA" bs=1 seek=995 conv=notrunc status=none
{
  column "DESKMAIL" 128
  reply " " 1 "All" "Joe Blow" "Hello from the host test" "" \
    "Written once, posted by two builds." $'A high character: \x84, a tab:\tthere.' "" \
    "... Taglines go with /S"
  reply " " 2 "Ann Other" "Joe Blow" "Re: First echo post" "1" \
    "An echomail reply to the first echo post." "" "--- Reader 1.0"
  reply " " 5 "Sam Sysop" "Joe Blow" "Not for me" "" "Joe may not read this area."
} >"$input/work/DESKMAIL.MSG"
(cd "$input/work" && zip -q -m DESKMAIL.REP DESKMAIL.MSG)

# run HOST NAME PROGRAM...: one run in HOST's work directory, C: mapped to
# HOST's c/, its screen log and exit code kept in HOST/NAME.log and NAME.exit.
run() {
  local host=$1 name=$2 drive log
  shift 2
  drive=$work/$host/c log=$work/$host/$name.log
  if [ "$host" = windows ]; then
    drive="Z:${drive//\//\\}" log="Z:${log//\//\\}"
  fi
  local code=0
  (cd "$work/$host/work" &&
    env RA='C:\RA' DESKMAIL_DRIVE_C="$drive" DESKMAIL_NOPAUSE=1 DESKMAIL_SCREEN=none \
      DESKMAIL_SCREEN_LOG="$log" faketime "$clock" "$@" >"$work/$host/$name.out" 2>&1) || code=$?
  echo "$code" >"$work/$host/$name.exit"
}

for host in linux windows; do
  cp -a "$input" "$work/$host"
  if [ "$host" = linux ]; then
    program=("$PWD/build/bin/deskmail")
  else
    program=(wine "$windows/deskmail.exe")
  fi
  run "$host" export "${program[@]}" Joe Blow '/D:C:\QWK'
  run "$host" import "${program[@]}" /R /F:DESKMAIL.REP /S Joe Blow
  if [ -f "$work/$host/c/QWK/DESKMAIL.QWK" ]; then
    mkdir -p "$work/$host/members"
    unzip -Z1 "$work/$host/c/QWK/DESKMAIL.QWK" >"$work/$host/members.list"
    unzip -q "$work/$host/c/QWK/DESKMAIL.QWK" -d "$work/$host/members"
  fi
done

failed=0
for name in export import; do
  echo "windows-compare: $name exit codes: linux $(cat "$work/linux/$name.exit"), windows $(cat "$work/windows/$name.exit")"
done
if [ ! -f "$work/linux/members.list" ]; then
  echo "windows-compare: the Linux export made no packet" >&2
  failed=1
fi
# The posting journal is compared without its rewrite number and the head's
# checksum over it (bytes 1008 to 1023): a new journal draws that number at
# random, so that no two journals ever share one.
for host in linux windows; do
  journal="$work/$host/c/RA/DMJOURNL.BBS"
  if [ -f "$journal" ]; then
    { head -c 1008 "$journal"; head -c 16 /dev/zero; tail -c +1025 "$journal"; } \
      >"$work/$host/journal-without-rewrite-number"
  fi
done
# Standard output is not compared: where the screen is off, it holds the
# host's own lines (wine's among them); what the sysop saw is the screen log.
if ! diff -r -x DESKMAIL.QWK -x '*.out' -x DMJOURNL.BBS "$work/linux" "$work/windows" \
  >"$work/differences"; then
  echo "windows-compare: the Linux and the Windows runs differ:" >&2
  head -n 60 "$work/differences" >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "windows-compare: outputs kept in $work" >&2
  exit 1
fi
echo "windows-compare: board files, packet members and screen logs are the same"
