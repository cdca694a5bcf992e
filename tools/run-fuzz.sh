#!/usr/bin/env bash
# run-fuzz.sh BINARY SEED_CORPUS WORK_CORPUS [SECONDS]
# Runs a libFuzzer binary for a bounded time on a working copy of its seed
# corpus. SECONDS defaults to $QRX_FUZZ_SECONDS, else 10. The target's folder
# (the seed corpus's parent) may hold `flags` (more libFuzzer flags, such as
# -max_len=N) and `dict` (a libFuzzer dictionary). The whole output goes to
# LOGS/NAME.log beside the work corpora; LOGS/NAME.summary gets one line for
# tools/fuzz-summary.sh: name, seconds, runs, coverage at the start and at the
# end, the counters there are, features, corpus entries and the exit status.
set -uo pipefail
binary=$1 seeds=$2 work=$3 seconds=${4:-${QRX_FUZZ_SECONDS:-10}}
name=$(basename "$work")
target=$(dirname "$seeds")
logs=$(dirname "$work")/../logs
mkdir -p "$work" "$logs"
[ -d "$seeds" ] && cp -rn "$seeds"/. "$work"/ 2>/dev/null
extra=()
[ -f "$target/flags" ] && read -r -a extra < "$target/flags"
[ -f "$target/dict" ] && extra+=("-dict=$target/dict")
log="$logs/$name.log"
"$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  "${extra[@]}" -artifact_prefix="$work/../" "$work" >"$log" 2>&1
status=$?

counters=$(grep -m1 -o '([0-9]* inline 8-bit counters)' "$log" | sed 's/^(\([0-9]*\).*/\1/')
start=$(grep -m1 'INITED' "$log" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
end=$(grep -E '(DONE|NEW|REDUCE|pulse|INITED) +cov:' "$log" | tail -1 | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
features=$(grep -E ' cov: ' "$log" | tail -1 | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')
runs=$(grep -m1 'stat::number_of_executed_units' "$log" | grep -o '[0-9]*$')
entries=$(find "$work" -maxdepth 1 -type f | wc -l)
echo "$name $seconds ${runs:-0} ${start:-0} ${end:-0} ${counters:-0} ${features:-0} $entries $status" \
  >"$logs/$name.summary"
# What ctest shows for a failing target: how it ended.
tail -n 40 "$log"
exit $status
