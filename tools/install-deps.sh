#!/usr/bin/env bash
# Installs the Debian packages the build, tests and demo need, when any is
# missing; with the argument "bench", also those the benchmarks need, with
# "deb", the package checker.
set -euo pipefail
packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  mingw-w64 wine64 fonts-wine xvfb xauth x11-utils imagemagick
  python3 python3-yaml zip unzip p7zip-full libarchive-tools
  zlib1g-dev libdeflate-dev liblzma-dev libssl-dev strace osslsigncode
  locales fonts-dejavu-core dpkg-dev
)
# make bench also fetches the archiver it compares the module with from npm
# (a node.js installed otherwise brings its own npm).
if [ "${1:-}" = bench ] && ! command -v npm >/dev/null; then packages+=(npm); fi
if [ "${1:-}" = deb ]; then packages+=(lintian); fi
if [ "${1:-}" = deb-fresh ]; then packages+=(debootstrap); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
