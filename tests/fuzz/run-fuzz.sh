#!/usr/bin/env bash
# Runs one fuzz target for a while from the seeds its own code writes.
#   run-fuzz.sh SEEDS_EXE FUZZ_EXE WORK_DIR SECONDS [libFuzzer options...]
# WORK_DIR/seeds gets the seeds, WORK_DIR/corpus what the run finds, and
# WORK_DIR/artifacts any input that failed (replay one with
# "SEEDS_EXE run FILE" or "FUZZ_EXE FILE").
set -euo pipefail
seeds=$1 fuzz=$2 dir=$3 secs=$4
shift 4
mkdir -p "$dir/seeds" "$dir/corpus" "$dir/artifacts"
"$seeds" seeds "$dir/seeds"
exec "$fuzz" -max_total_time="$secs" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$dir/artifacts/" "$@" "$dir/corpus" "$dir/seeds"
