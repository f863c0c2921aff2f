#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them, or only those named.
# Usage: scripts/bench.sh [bench_NAME...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
build_tree release -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  mapfile -t benches < <(grep -v '^$' "$root/build/release/benches.txt" || true)
fi
# Each benchmark's heading says when and under what load it ran, so that a
# figure copied from the output keeps its context.
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)
for b in "${benches[@]}"; do
  echo "== $b  ($(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores, ${cpu:-unknown processor})"
  "$root/build/release/bin/$b"
done
