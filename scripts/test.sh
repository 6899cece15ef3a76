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
