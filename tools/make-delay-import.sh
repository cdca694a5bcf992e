#!/usr/bin/env bash
# make-delay-import.sh NM DLLTOOL IMPORT_LIBRARY DLL_NAME OUTPUT
# Makes a delay-load import library for DLL_NAME with every function that the
# toolchain's ordinary import library IMPORT_LIBRARY names (its code symbols;
# data exports cannot be loaded with delay and are left out).
set -euo pipefail
nm=$1 dlltool=$2 implib=$3 dll=$4 out=$5
def="$out.def"
mkdir -p "$(dirname "$out")"
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  "$nm" -g --defined-only "$implib" 2>/dev/null | awk '$2 == "T" && $3 !~ /^\./ { print $3 }' | sort -u
} >"$def"
"$dlltool" --input-def "$def" --dllname "$dll" --output-delaylib "$out"
