#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those
# that are missing. Runs as root (CI) or through sudo.
set -euo pipefail

# libclang-rt-14-dev holds libFuzzer and the sanitizer runtimes for clang;
# nlohmann-json3-dev is the JSON parser the tests read the run report with.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config libgtest-dev libgmock-dev zlib1g-dev libzip-dev libisal-dev nlohmann-json3-dev zip unzip faketime strace)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
