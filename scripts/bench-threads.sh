#!/usr/bin/env bash
# Runs benchmarks whose side draws on llvmpipe twice in turn: with Mesa's
# default thread count and with LP_NUM_THREADS=1, the like-for-like figure
# against the single-threaded peers (cairo, librsvg). Each run's heading
# says which and under what load.
# Usage: scripts/bench-threads.sh [-r ROUNDS] bench_NAME [ARGS...]
# The binaries come from $ZR_BENCH_BIN (default build/release/bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=1
if [ "${1:-}" = "-r" ]; then
  rounds=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [-r ROUNDS] bench_NAME [ARGS...]" >&2; exit 2; }
bin=${ZR_BENCH_BIN:-$root/build/release/bin}
bench=$1
shift
heading() {
  echo "== $bench, $1  ($(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores)"
}
for ((r = 1; r <= rounds; ++r)); do
  heading "llvmpipe default threads"
  "$bin/$bench" "$@"
  heading "LP_NUM_THREADS=1"
  LP_NUM_THREADS=1 "$bin/$bench" "$@"
done
