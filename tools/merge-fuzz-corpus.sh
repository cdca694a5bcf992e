#!/usr/bin/env bash
# merge-fuzz-corpus.sh FUZZ_BUILD [NAME...]
# Adds to each fuzz target's seed corpus (fuzz/NAME/corpus) the inputs of its
# working corpus (FUZZ_BUILD/corpus/NAME, what make fuzz found) that reach
# coverage the seeds do not: libFuzzer's merge, which keeps the smallest input
# for each new feature. Every target with a working corpus when none is named.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in "$build"/corpus/*/; do names+=("$(basename "$d")"); done
fi
for name in "${names[@]}"; do
  target=$here/fuzz/$name
  flags=()
  [ -f "$target/flags" ] && read -r -a flags < "$target/flags"
  before=$(find "$target/corpus" -type f | wc -l)
  "$build/fuzz_$name" -merge=1 "${flags[@]}" "$target/corpus" "$build/corpus/$name" >"$build/logs/$name.merge.log" 2>&1
  after=$(find "$target/corpus" -type f | wc -l)
  echo "$name: $before seeds, $((after - before)) added, $(du -sh "$target/corpus" | cut -f1)"
done
