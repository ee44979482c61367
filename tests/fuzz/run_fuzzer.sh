#!/bin/sh
# Runs one fuzz target for a bounded number of inputs, starting from the seed
# corpus, which it only reads: what the fuzzer finds goes to a fresh work
# folder, where a failing input is also saved (its path is printed).
# Usage: run_fuzzer.sh FUZZER SEED_DIR WORK_DIR RUNS [MEMORY_MB]
set -eu
fuzzer=$1 seeds=$2 work=$3 runs=$4 memory=${5:-2048}
rm -rf "$work"
mkdir -p "$work/corpus"
exec "$fuzzer" -seed=1 -runs="$runs" -max_total_time=200 -timeout=10 -rss_limit_mb="$memory" \
  -max_len=2048 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
