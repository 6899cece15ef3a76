#!/usr/bin/env bash
# The Windows stage of the test command, runnable on its own:
#   1. installs what it needs from Debian when missing (mingw-w64, wine, nasm
#      for ISA-L's assembly, googletest's sources, groff and col for the
#      manual's text, faketime for the comparison);
#   2. builds the target's libraries into build-windows-deps/prefix
#      (scripts/windows-deps.sh; cached, a second run takes no time);
#   3. cross-builds everything, Release, into build-windows/ and runs its
#      tests under wine (WINEPREFIX inside build-windows/);
#   4. installs the Windows folder into build-windows/DeskMail;
#   5. runs an export and an import of the sample board with the Linux build
#      and with the Windows folder under wine on the same input and compares
#      board files, packet members and screen logs (scripts/windows-compare.sh);
#      checks from the runs' read traces that no read of MSGINFO.BBS reaches
#      the lock byte, and runs the import of both builds while a Windows and
#      a Linux node hold the lock.
# DESKMAIL_JOBS sets the builds' parallel jobs (default: one per core).
# Where it cannot run (not an x86-64 Linux, or packages missing and no apt to
# install them with) it says why and exits 0, so the test command goes on.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "test-windows: skipped: $*"
  exit 0
}

start=$SECONDS
[ "$(uname -s)" = Linux ] && [ "$(uname -m)" = x86_64 ] || skip "not an x86-64 Linux host"

packages=(mingw-w64 nlohmann-json3-dev g++-mingw-w64-x86-64-posix wine wine64 nasm googletest dpkg-dev groff-base bsdextrautils faketime zip unzip cmake ninja-build pkg-config)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  command -v apt-get >/dev/null 2>&1 || skip "no apt-get to install ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "not root and no sudo to install ${missing[*]}"
    sudo="sudo -n"
  fi
  echo "test-windows: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=${DESKMAIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
prefix=$PWD/build-windows-deps/prefix
# Libraries not built yet come from apt's source packages; without source
# entries they are added, which needs root.
built=1
for pkg in zlib bzip2 libzip libisal nlohmann_json; do [ -s "$prefix/.built-$pkg" ] || built=0; done
if [ "$built" -eq 0 ] && [ -z "$(apt-cache showsrc libzip 2>/dev/null)" ] && [ "$(id -u)" -ne 0 ] &&
  ! sudo -n true 2>/dev/null; then
  skip "apt knows no source packages and there is no root to add the source entries"
fi
DESKMAIL_JOBS=$jobs bash scripts/windows-deps.sh "$prefix"

# Wine's own files go with the build, its messages are left out.
export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The toolchain file points pkg-config at the prefix's libraries only.
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DDESKMAIL_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DDESKMAIL_WERROR=ON
cmake --build build-windows -j "$jobs"
# Wine sets itself up once per prefix; done here, it is not timed as a test.
# It would set itself up again whenever its clock seems to have moved past
# the prefix's (libfaketime in the comparison): "disable" keeps it as it is.
wine cmd /c exit >/dev/null 2>&1 || true
echo disable >"$WINEPREFIX/.update-timestamp"
# A test that waits for something wine never does fails after its time
# instead of holding up the test command; the time leaves room for the
# longest tests (a run stopped at every write in turn, some 80 s alone
# under wine) on a loaded machine.
# Unit and end-to-end tests; cases needing symbolic links, which wine cannot
# make, pass over those links.
# Tests starting wine at once would each start a wine server, and one of
# them can lose that race and fail before it runs: one server, kept running
# through the tests, serves them all. It is ended before the comparison,
# whose runs start their own under libfaketime. (A server still running
# from the set-up above is ended first: a persistent one cannot start beside
# it.)
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p
# Wine's own background programs start with the first program and live as
# long as the server; started here, they hold no test's output open.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
tests_status=0
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 600 || tests_status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
[ "$tests_status" -eq 0 ] || exit "$tests_status"
rm -rf build-windows/DeskMail
cmake --install build-windows --prefix build-windows/DeskMail >/dev/null
for f in deskmail.exe PKZIP.EXE PKUNZIP.EXE DESKMAIL.TXT; do
  [ -f "build-windows/DeskMail/$f" ] || { echo "test-windows: the installed folder lacks $f" >&2; exit 1; }
done

bash scripts/windows-compare.sh build-windows/DeskMail build-windows/compare \
  build-windows/bin/deskmail_lock_holder.exe
echo "test-windows: built, tested under wine and compared in $((SECONDS - start)) s"
