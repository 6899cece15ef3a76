#!/usr/bin/env bash
# Runs an export and an import of the sample board once with the Linux build
# and once with the Windows folder under wine, on the same input, and
# compares what they leave: every board file, the packet's members (names,
# order and bytes; the zip itself holds file times), the reply packet and the
# screen logs, and the exit codes.
#   scripts/windows-compare.sh WINDOWS-FOLDER WORK-DIR LOCK-HOLDER
# The Linux build is build/ (made here when missing). Both runs see the board
# as C:\RA through DESKMAIL_DRIVE_C, at the same fixed time (libfaketime,
# which reaches wine's clock as well), so every text they show is the same.
# Every run traces its reads (DESKMAIL_TRACE_READS), and none may read
# MSGINFO.BBS past its 406 bytes: byte 407 is the board's lock, which
# Windows enforces on reads.
# Then the import runs while another node holds byte 407: LOCK-HOLDER (the
# Windows holder, tests/windows/lock_holder.cpp) under wine, and the Linux
# build's holder with an open-file-description lock. Both builds under
# either holder must give up as the Linux build does, with the same screen
# log and exit code, the base untouched and the packet kept.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C TZ=UTC

windows=$(realpath "$1")
work=$(realpath -m "$2")
windows_holder=$(realpath "$3")
clock='2026-12-20 10:00:00'

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target deskmail PKZIP.EXE PKUNZIP.EXE deskmail-sampleboard \
  deskmail_ofd_lock_holder >/dev/null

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

# windows_path PATH: the host path as wine's programs name it.
windows_path() {
  local path=$1
  echo "Z:${path//\//\\}"
}

# run HOST NAME PROGRAM...: one run in HOST's work directory, C: mapped to
# HOST's c/, its screen log and exit code kept in HOST/NAME.log and NAME.exit,
# its reads in traces/HOST-NAME.reads. HOST is a directory of WORK-DIR whose
# name begins with the host's (linux, windows).
run() {
  local host=$1 name=$2 drive log reads
  shift 2
  drive=$work/$host/c log=$work/$host/$name.log reads=$work/traces/$host-$name.reads
  mkdir -p "$work/traces" && rm -f "$reads"
  if [[ $host == windows* ]]; then
    drive=$(windows_path "$drive") log=$(windows_path "$log") reads=$(windows_path "$reads")
  fi
  local code=0
  (cd "$work/$host/work" &&
    env RA='C:\RA' DESKMAIL_DRIVE_C="$drive" DESKMAIL_NOPAUSE=1 DESKMAIL_SCREEN=none \
      DESKMAIL_SCREEN_LOG="$log" DESKMAIL_TRACE_READS="$reads" faketime "$clock" "$@" \
      >"$work/$host/$name.out" 2>&1 3>&-) || code=$?
  echo "$code" >"$work/$host/$name.exit"
}

# program HOST: the command that runs the HOST's build.
program() {
  if [[ $1 == windows* ]]; then
    echo wine "$windows/deskmail.exe"
  else
    echo "$PWD/build/bin/deskmail"
  fi
}

for host in linux windows; do
  cp -a "$input" "$work/$host"
  read -r -a program <<<"$(program "$host")"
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

# The import while another node holds the lock, each build under each
# holder, all at once (each waits out the lock's retries, 16 s).
# hold HOLDER DIR: starts HOLDER on DIR's MSGINFO.BBS, holding it until
# DIR/holder's input (a pipe kept open on descriptor 3 of the caller's
# subshell) ends, or at the latest after 120 s, so that a holder that missed
# the end of its input cannot hold up the test; waits for its "L".
hold() {
  local holder=$1 dir=$2 answer=""
  mkfifo "$dir/holder.in" "$dir/holder.out"
  if [ "$holder" = windows ]; then
    # At the runs' time, as a wine server it may start must be.
    timeout 120 faketime "$clock" wine "$windows_holder" "$(windows_path "$dir/c/RA/MSGINFO.BBS")" 0 \
      <"$dir/holder.in" >"$dir/holder.out" 2>/dev/null &
  else
    timeout 120 build/bin/deskmail_ofd_lock_holder "$dir/c/RA/MSGINFO.BBS" 0 \
      <"$dir/holder.in" >"$dir/holder.out" &
  fi
  exec 3>"$dir/holder.in"
  read -r -n 1 answer <"$dir/holder.out" || true
  echo "$answer" >"$dir/holder.answer"
}
held=()
for holder in windows linux; do
  for host in linux windows; do
    dir=$host-held-by-$holder
    held+=("$dir")
    rm -rf "${work:?}/$dir" && cp -a "$input" "$work/$dir"
    (
      hold "$holder" "$work/$dir"
      if [ "$(cat "$work/$dir/holder.answer")" = L ]; then
        read -r -a program <<<"$(program "$host")"
        run "$dir" import "${program[@]}" /R /F:DESKMAIL.REP /S Joe Blow
      fi
      exec 3>&-
      wait
      rm -f "$work/$dir/holder".*
    ) &
  done
done
wait
for dir in "${held[@]}"; do
  echo "windows-compare: import while held, $dir: exit code $(cat "$work/$dir/import.exit" 2>/dev/null)"
  if [ ! -f "$work/$dir/import.exit" ]; then
    echo "windows-compare: $dir: the holder did not get byte 407" >&2
    failed=1
  elif ! grep -q "Message base busy: reply to" "$work/$dir/import.log" ||
    [ ! -f "$work/$dir/work/DESKMAIL.REP" ]; then
    echo "windows-compare: $dir: the import did not find the base busy and keep the packet" >&2
    failed=1
  elif ! diff -r -x '*.out' -x import.log -x import.exit "$input" "$work/$dir" >"$work/$dir.differences"; then
    echo "windows-compare: $dir: the import changed files while the base was held:" >&2
    head -n 20 "$work/$dir.differences" >&2
    failed=1
  fi
  if [ "$dir" != "${held[0]}" ] &&
    ! diff -r -x '*.out' "$work/${held[0]}" "$work/$dir" >"$work/$dir.differences"; then
    echo "windows-compare: $dir differs from ${held[0]}:" >&2
    head -n 20 "$work/$dir.differences" >&2
    failed=1
  fi
done

# No read of MSGINFO.BBS reaches byte 407, on either build; the imports
# read its record, so the trace has seen it.
for reads in "$work"/traces/*.reads; do
  if ! awk -v name="${reads##*/}" '{ line = toupper($0) }
      line ~ /[\/\\]MSGINFO\.BBS$/ {
        seen = 1
        if ($1 + $2 > 406) { print name ": a read of " $2 " bytes at " $1; bad = 1 }
      }
      END { if (!seen && name ~ /import/) { print name ": no read of MSGINFO.BBS"; bad = 1 }
            exit bad }' "$reads" >&2; then
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "windows-compare: outputs kept in $work" >&2
  exit 1
fi
echo "windows-compare: board files, packet members and screen logs are the same;" \
  "no read of MSGINFO.BBS reaches byte 407; the import under a held lock gives up alike"
