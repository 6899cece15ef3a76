#!/usr/bin/env bash
# Installs what is missing, builds, writes a fresh sample board and exports a
# QWK packet for its user Joe Blow, with the screen on the terminal when
# there is one; then lists what the packet holds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target deskmail PKZIP.EXE PKUNZIP.EXE deskmail-sampleboard

rm -rf sample
./build/bin/deskmail-sampleboard sample/board
mkdir -p sample/qwk

# RA names the board's system directory; the packet goes to sample/qwk.
RA="$PWD/sample/board" ./build/bin/deskmail Joe Blow /D:sample/qwk

echo
unzip -l sample/qwk/DESKMAIL.QWK
