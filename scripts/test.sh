#!/usr/bin/env bash
# Installs what is missing, checks the sources, builds, and runs every test.
#
# First the source checks, both of them, so that one run shows every style
# slip and every include against the layers before any build starts:
#   scripts/check-format.sh   the checked-in .clang-format
#   scripts/check-layers.sh   the order of the folders under src/
# Then each build with warnings as errors, and its tests:
#   build/            GCC, RelWithDebInfo
#   build-release/    GCC, Release (what an ordinary build makes)
#   build-sanitize/   GCC, Debug, address and undefined-behaviour sanitizers
#   build-clang/      clang, Release
# Then, where clang is present, the fuzz targets of tests/fuzz:
#   build-fuzz/       clang, libFuzzer with the address and undefined-behaviour
#                     sanitizers; each target runs for DESKMAIL_FUZZ_SECONDS
#                     (30 by default) from a copy of its checked-in seed
#                     corpus, all at once; a crash, leak or hang fails the run
#                     and its input is kept in build-fuzz/fuzz-artifacts/.
# Last the Windows stage, scripts/test-windows.sh: the Windows programs
# cross-built with mingw-w64 (build-windows/, Release), their tests under
# wine, and an export and an import compared with the Linux build's; it says
# why and skips where it cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

checks_failed=()
bash scripts/check-format.sh || checks_failed+=(check-format)
bash scripts/check-layers.sh || checks_failed+=(check-layers)
if [ ${#checks_failed[@]} -ne 0 ]; then
  echo "test: stopped before the builds: ${checks_failed[*]} failed" >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)

# build_and_test DIR CMAKE-ARGS...: configures, builds and runs the tests.
build_and_test() {
  local dir=$1 start=$SECONDS
  shift
  cmake -S . -B "$dir" -G Ninja -DDESKMAIL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  echo "test: $dir built and tested in $((SECONDS - start)) s"
}

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
build_and_test build-release -DCMAKE_BUILD_TYPE=Release
build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDESKMAIL_SANITIZE=ON
build_and_test build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++

# fuzz_all: builds the fuzz targets and runs each one for a bounded time.
fuzz_all() {
  local start=$SECONDS seconds=${DESKMAIL_FUZZ_SECONDS:-30}
  cmake -S . -B build-fuzz -G Ninja -DDESKMAIL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DDESKMAIL_TESTS=OFF -DDESKMAIL_FUZZ=ON
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  local work artifacts=$PWD/build-fuzz/fuzz-artifacts
  work=$(mktemp -d)
  rm -rf "$artifacts" && mkdir -p "$artifacts"
  local pids=() targets=() failed=()
  for corpus in tests/fuzz/corpus/*/; do
    local target
    target=$(basename "$corpus")
    # A copy, so that what the run finds does not change the checked-in corpus;
    # the targets' sandboxes go under the same temporary directory.
    cp -r "$corpus" "$work/$target"
    TMPDIR="$work" "build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=20 -close_fd_mask=3 -artifact_prefix="$artifacts/$target-" "$work/$target" \
      >"$work/$target.log" 2>&1 &
    pids+=($!)
    targets+=("$target")
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      failed+=("${targets[$i]}")
      tail -n 80 "$work/${targets[$i]}.log" >&2
    fi
  done
  rm -rf "$work"
  if [ ${#failed[@]} -ne 0 ]; then
    echo "test: fuzz targets failed: ${failed[*]} (inputs in $artifacts/)" >&2
    exit 1
  fi
  echo "test: build-fuzz built and fuzzed in $((SECONDS - start)) s"
}

if command -v clang++ >/dev/null 2>&1; then
  fuzz_all
else
  echo "test: clang++ not found: the fuzz targets are not run"
fi

bash scripts/test-windows.sh
