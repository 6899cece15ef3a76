#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it, with the screen
# on the terminal when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDESKMAIL_TESTS=OFF >/dev/null
cmake --build build

mkdir -p sample
export RA="$PWD/sample"
# No words yet: the program shows its usage screen and waits for a key.
./build/bin/deskmail || true
