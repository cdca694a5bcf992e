#!/usr/bin/env bash
# fuzz-summary.sh FUZZ_BUILD [NAME...]
# Prints one line per fuzz target from the summaries run-fuzz.sh wrote: how
# long it ran, how many inputs, its coverage (libFuzzer's covered edges) when
# the corpus was loaded and at the end, out of the edges the binary has, its
# features and corpus entries, and whether it passed.
set -uo pipefail
build=$1
shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$build"/logs/*.summary; do
    [ -e "$f" ] && names+=("$(basename "$f" .summary)")
  done
fi
printf '%-16s %7s %11s %15s %9s %7s %8s  %s\n' target seconds runs "coverage" edges "%" features "corpus  result"
for name in "${names[@]}"; do
  file="$build/logs/$name.summary"
  [ -f "$file" ] || continue
  read -r _ seconds runs start end counters features entries status <"$file"
  percent=$(awk -v e="$end" -v c="$counters" 'BEGIN { if (c > 0) printf "%.1f", 100 * e / c; else print "-" }')
  result=$([ "$status" = 0 ] && echo passed || echo "FAILED ($status)")
  printf '%-16s %7s %11s %15s %9s %7s %8s  %6s  %s\n' "$name" "$seconds" "$runs" "$start -> $end" \
    "$counters" "$percent" "$features" "$entries" "$result"
done
