# The timing helpers the benchmarks share, sourced after they define fail
# and work (the directory of their scratch files).

# timed EXPECTED_RC COMMAND...: runs COMMAND, output discarded, checks its
# exit code and prints its wall time in microseconds.
timed() {
  local want=$1 t0 t1 rc
  shift
  t0=${EPOCHREALTIME/./}
  set +e
  "$@" >/dev/null 2>&1 </dev/null
  rc=$?
  set -e
  t1=${EPOCHREALTIME/./}
  [ "$rc" -eq "$want" ] || fail "$* ended with $rc, not $want"
  echo $((t1 - t0))
}

# The fastest of microsecond samples, in milliseconds.
fastest_ms() { printf '%s\n' "$@" | sort -n | head -1 | awk '{ printf "%.1f\n", $1 / 1000 }'; }

# The median of microsecond samples, in milliseconds.
median_ms() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f\n", m / 1000 }'
}

# peak_kib COMMAND...: the maximum resident set size of COMMAND (and of the
# largest child it waited for), in KiB, as /usr/bin/time -v reports it.
peak_kib() {
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 </dev/null || true
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "MISSED") }'; }
