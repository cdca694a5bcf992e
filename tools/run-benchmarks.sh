#!/usr/bin/env bash
# run-benchmarks.sh BUILD_DIR
# Runs every benchmark program of the native build, then the Wine comparison
# and the module build's hot paths under Wine, and gathers their rows into
# BUILD_DIR/bench/results.json. Everything runs on the two processors that are
# least busy when it starts (the machine may be shared), or on QRX_BENCH_CPUS.
set -euo pipefail
build=$1
out="$build/bench"
mkdir -p "$out"
rows="$out/results.jsonl"
: > "$rows"
export QRX_BENCH_RESULTS=$(realpath "$rows") QRX_BENCH_WORK=$out QRX_SOURCE=$(pwd)
cpus=${QRX_BENCH_CPUS:-$(/usr/bin/python3 - <<'PY'
import time
def idle():
    out = {}
    for line in open("/proc/stat"):
        f = line.split()
        if f[0].startswith("cpu") and f[0] != "cpu":
            v = list(map(int, f[1:]))
            out[f[0][3:]] = (sum(v), v[3] + v[4])
    return out
a = idle(); time.sleep(2); b = idle()
busy = sorted(a, key=lambda c: 1 - (b[c][1] - a[c][1]) / max(1, b[c][0] - a[c][0]))
print(",".join(sorted(busy[:2], key=int)))
PY
)}
echo "== benchmarks on processors $cpus; load: $(cut -d' ' -f1-3 /proc/loadavg)"
# core_bench last: it decodes the streams inflate_bench makes.
for bench in $(ls "$build"/native/*_bench | grep -v '/core_bench$') "$build/native/core_bench"; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  taskset -c "$cpus" "$bench"
done
if [ -x "$build/windows/qrxsfx.exe" ]; then
  echo "== core_bench.exe (the module's build) and the Wine comparison"
  taskset -c "$cpus" tools/with-wine.sh bash -c '
    set -e
    "$WINE" "$0/windows/core_bench.exe"
    /usr/bin/python3 bench/wine_bench.py "$0"' "$build"
fi
/usr/bin/python3 - "$rows" "$out/results.json" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
# The module build's hot paths against the native build's, from the same run.
native = {r["benchmark"]: r["value"] for r in rows if r["subject"] == "native build"}
for r in list(rows):
    if r["subject"] == "module build under Wine" and native.get(r["benchmark"]):
        rows.append({"benchmark": r["benchmark"], "subject": "module build under Wine / native build",
                     "value": round(r["value"] / native[r["benchmark"]], 4), "unit": "x"})
json.dump(rows, open(sys.argv[2], "w"), indent=1)
print(f"{len(rows)} rows in {sys.argv[2]}")
PY
