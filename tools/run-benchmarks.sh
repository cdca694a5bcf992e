#!/usr/bin/env bash
# run-benchmarks.sh BUILD_DIR
# Runs every benchmark program of the native build and gathers their rows into
# BUILD_DIR/bench/results.json.
set -euo pipefail
build=$1
out="$build/bench"
mkdir -p "$out"
rows="$out/results.jsonl"
: > "$rows"
export QRX_BENCH_RESULTS=$rows QRX_BENCH_WORK=$out QRX_SOURCE=$(pwd)
for bench in "$build"/native/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
/usr/bin/python3 - "$rows" "$out/results.json" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
json.dump(rows, open(sys.argv[2], "w"), indent=1)
print(f"{len(rows)} rows in {sys.argv[2]}")
PY
