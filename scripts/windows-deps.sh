#!/usr/bin/env bash
# Builds the Windows target's libraries (zlib, bzip2, libzip, ISA-L) from Debian's
# source packages with mingw-w64 into a prefix, static libraries only:
#   scripts/windows-deps.sh [PREFIX]   (default: build-windows-deps/prefix)
# Each library is built once per source version: a stamp in the prefix names
# what is there, so a second run does nothing and needs no network.
#
# The sources come from `apt-get source`. When apt knows no source entries,
# they are derived from the machine's own package entries (every `deb` line
# and every deb822 `Types: deb` entry taken again as `deb-src`) into files of
# this script's own under /etc/apt/sources.list.d/; no host is named here.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$(realpath -m "${1:-build-windows-deps/prefix}")
work=$(dirname "$prefix")/src
host=x86_64-w64-mingw32
jobs=${DESKMAIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$prefix" "$work"

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# source_versions PACKAGE: the versions apt knows of it, newest first.
source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | uniq
}

# add_source_entries: writes deb-src twins of the machine's deb entries.
add_source_entries() {
  local list=/etc/apt/sources.list.d/deskmail-deb-src.list
  local deb822=/etc/apt/sources.list.d/deskmail-deb-src.sources
  local tmp
  tmp=$(mktemp -d)
  # One-line entries: "deb [options] uri suite components".
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' >"$tmp/list" || true
  # deb822 entries: paragraphs whose Types hold "deb"; only the Types line changes.
  : >"$tmp/sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$deb822" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[[:space:]])deb([[:space:]]|\n|$)/ &&
         !/(^|\n)Enabled:[[:space:]]*no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print
         }' "$f" >>"$tmp/sources"
  done
  [ -s "$tmp/list" ] && $sudo cp "$tmp/list" "$list"
  [ -s "$tmp/sources" ] && $sudo cp "$tmp/sources" "$deb822"
  rm -rf "$tmp"
  # A source entry that has no source index (a third-party entry) only warns.
  $sudo apt-get update -qq || true
}

# fetch PACKAGE: unpacks the newest of the package's Debian sources that can
# be had under $work; prints its version and directory.
fetch() {
  local pkg=$1 version tmp="$work/fetch-$1"
  for version in $(source_versions "$pkg"); do
    rm -rf "$tmp" && mkdir -p "$tmp"
    if (cd "$tmp" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1); then
      local unpacked
      unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      if [ -n "$unpacked" ]; then
        rm -rf "$work/$pkg" && mv "$unpacked" "$work/$pkg"
        rm -rf "$tmp"
        echo "$version $work/$pkg"
        return 0
      fi
    fi
  done
  rm -rf "$tmp"
  return 1
}

# upstream_version DEBIAN-VERSION: without epoch and Debian revision.
upstream_version() {
  local v=${1#*:}
  echo "${v%-*}"
}

cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DDESKMAIL_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
}

build_zlib() {
  (cd "$1" && CHOST=$host ./configure --static --prefix="$prefix")
  make -C "$1" -j "$jobs" libz.a
  install -D -m 644 "$1/libz.a" "$prefix/lib/libz.a"
  install -D -m 644 -t "$prefix/include" "$1/zlib.h" "$1/zconf.h"
}

# bzip2: PKUNZIP reads the bzip2 members the Linux build's libzip reads.
build_bzip2() {
  make -C "$1" -j "$jobs" CC="$host-gcc" AR="$host-ar" RANLIB="$host-ranlib" libbz2.a
  install -D -m 644 "$1/libbz2.a" "$prefix/lib/libbz2.a"
  install -D -m 644 "$1/bzlib.h" "$prefix/include/bzlib.h"
}

build_libzip() {
  cross_cmake -S "$1" -B "$1/build-$host" -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DENABLE_BZIP2=ON
  cmake --build "$1/build-$host" -j "$jobs"
  cmake --install "$1/build-$host"
  # A static libzip (its zipconf.h says so, no dllimport): its users need its
  # own libraries on every link, so a plain pkg-config query gives them.
  cat >"$prefix/lib/pkgconfig/libzip.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libzip
Description: library for handling zip archives (static, for $host)
Version: $(upstream_version "$2")
Cflags: -I\${includedir}
Libs: -L\${libdir} -lzip -lbz2 -lz
PC
}

# ISA-L with its assembly (nasm, win64 objects), as the Linux build has it.
build_libisal() {
  make -C "$1" -f Makefile.unx -j "$jobs" arch=mingw AS=nasm host_cpu=x86_64 lib
  install -D -m 644 "$1/bin/isa-l.a" "$prefix/lib/libisal.a"
  mkdir -p "$prefix/include/isa-l"
  install -m 644 -t "$prefix/include/isa-l" "$1"/include/*.h
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/libisal.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libisal
Description: Intel(R) Intelligent Storage Acceleration Library (static, for $host)
Version: $(upstream_version "$2")
Cflags: -I\${includedir}
Libs: -L\${libdir} -lisal
PC
}

# nlohmann_json, which the test side reads the run report with, is headers
# only: the machine's own (nlohmann-json3-dev) serves the target as it is.
if [ ! -s "$prefix/.built-nlohmann_json" ]; then
  if [ -d /usr/include/nlohmann ] && [ -d /usr/share/cmake/nlohmann_json ]; then
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    echo headers >"$prefix/.built-nlohmann_json"
  else
    echo "windows-deps: nlohmann-json3-dev is not installed; the tests need it" >&2
    exit 1
  fi
fi

# The order matters: libzip is built on zlib and bzip2.
packages=(zlib bzip2 libzip libisal)
missing=()
for pkg in "${packages[@]}"; do
  [ -s "$prefix/.built-$pkg" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "windows-deps: ${packages[*]} already built in $prefix"
  exit 0
fi

if [ -z "$(source_versions libzip)" ]; then add_source_entries; fi
for pkg in "${missing[@]}"; do
  if ! fetched=$(fetch "$pkg"); then
    echo "windows-deps: no source of $pkg could be had from apt" >&2
    exit 1
  fi
  version=${fetched%% *} dir=${fetched#* }
  echo "windows-deps: building $pkg $version for $host"
  if ! "build_$pkg" "$dir" "$version" >"$work/$pkg.log" 2>&1; then
    tail -n 40 "$work/$pkg.log" >&2
    echo "windows-deps: building $pkg failed (log: $work/$pkg.log)" >&2
    exit 1
  fi
  echo "$version" >"$prefix/.built-$pkg"
done
mkdir -p "$prefix/lib/pkgconfig"
echo "windows-deps: ${packages[*]} built in $prefix"
