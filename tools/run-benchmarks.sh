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
processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "== benchmarks on processors $cpus of $(nproc) ($processor); load: $(cut -d' ' -f1-3 /proc/loadavg)"
# The processor the figures belong to (and how busy the machine was at the start).
/usr/bin/python3 -c 'import json, sys; print(json.dumps({"benchmark": "processor", "subject": sys.argv[1], "value": float(sys.argv[2]), "unit": "load average at the start, on " + sys.argv[3] + " processors"}))' \
  "$processor (pinned to $cpus)" "$(cut -d' ' -f1 /proc/loadavg)" "$(nproc)" | tee -a "$rows"
# The module's size, as the release build makes it.
if [ -f "$build/windows/qrxsfx.exe" ]; then
  size=$(stat -c %s "$build/windows/qrxsfx.exe")
  echo "{\"benchmark\": \"module size\", \"subject\": \"qrxsfx.exe\", \"value\": $size, \"unit\": \"bytes\"}" | tee -a "$rows"
fi
for bench in $(ls "$build"/native/*_bench | grep -v '/core_bench$'); do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  taskset -c "$cpus" "$bench"
done
# Installer sizes with LZMA beside Deflate, zip -9, 7z and (when installed) makensis.
echo "== lzma_sizes"
taskset -c "$cpus" /usr/bin/python3 bench/lzma_sizes.py "$build"
# The hot paths natively and in the module's build under Wine (they decode the
# streams inflate_bench made), taking turns three times: the best of each counts.
if [ -x "$build/windows/core_bench.exe" ]; then
  echo "== core_bench natively and core_bench.exe (the module's build) under Wine, then the Wine comparisons"
  taskset -c "$cpus" tools/with-wine.sh bash -c '
    set -e
    for round in 1 2 3; do
      "$0/native/core_bench"
      "$WINE" "$0/windows/core_bench.exe"
    done
    /usr/bin/python3 bench/wine_bench.py "$0"
    if [ -f "$0/windows/qrxsfx-tool.exe" ]; then /usr/bin/python3 bench/windows_tool_bench.py "$0"; fi' "$build"
fi
/usr/bin/python3 - "$rows" "$out/results.json" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
# core_bench ran three times per build: the best row of each stays, and the
# module build's hot paths are set against the native build's.
builds = ("native build", "module build under Wine")
best = {}
for r in rows:
    if r["subject"] in builds:
        key = (r["benchmark"], r["subject"])
        if key not in best or r["value"] > best[key]["value"]:
            best[key] = r
rows = [r for r in rows if r["subject"] not in builds] + list(best.values())
for (benchmark, subject), r in list(best.items()):
    native = best.get((benchmark, builds[0]))
    if subject == builds[1] and native and native["value"]:
        rows.append({"benchmark": benchmark, "subject": "module build under Wine / native build",
                     "value": round(r["value"] / native["value"], 4), "unit": "x"})
json.dump(rows, open(sys.argv[2], "w"), indent=1)
print(f"{len(rows)} rows in {sys.argv[2]}")
PY
