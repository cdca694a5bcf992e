#!/usr/bin/env bash
# fuzz-coverage.sh TARGET [CORPUS...] [-- FILE...]
# Line coverage of the code a fuzz target reaches with its corpus (default:
# fuzz/TARGET/corpus): builds the target's replay driver with clang's
# source-based coverage in build/coverage, replays the corpora and prints the
# per-file report of src/. Each FILE given after "--" (a path below src/) is
# listed too, with the lines its run never reached marked by their zero count.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=$1
shift
corpora=() files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do corpora+=("$1"); shift; done
[ $# -gt 0 ] && shift && files=("$@")
[ ${#corpora[@]} -eq 0 ] && corpora=("$here/fuzz/$target/corpus")
build=$here/build/coverage
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=Debug -DQRX_COVERAGE=ON >/dev/null
cmake --build "$build" --target "replay_$target" --parallel "${JOBS:-$(nproc)}" >/dev/null
profiles=$build/profiles/$target
rm -rf "$profiles"
mkdir -p "$profiles"
LLVM_PROFILE_FILE="$profiles/%p.profraw" "$build/replay_$target" "${corpora[@]}" >/dev/null
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
llvm-cov report "$build/replay_$target" -instr-profile="$profiles/merged.profdata" \
  -ignore-filename-regex='(fuzz|tests|usr)/' "$here/src"
for file in "${files[@]}"; do
  llvm-cov show "$build/replay_$target" -instr-profile="$profiles/merged.profdata" "$here/$file" \
    | grep -E '^ *[0-9]+\| *0\|' || true
done
