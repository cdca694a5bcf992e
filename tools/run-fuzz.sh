#!/usr/bin/env bash
# run-fuzz.sh BINARY SEED_CORPUS WORK_CORPUS [SECONDS]
# Runs a libFuzzer binary for a bounded time on a working copy of its seed corpus.
set -euo pipefail
binary=$1 seeds=$2 work=$3 seconds=${4:-10}
mkdir -p "$work"
[ -d "$seeds" ] && cp -rn "$seeds"/. "$work"/ 2>/dev/null || true
exec "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/../" "$work"
