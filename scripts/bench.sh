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
for b in "${benches[@]}"; do
  echo "== $b"
  "$root/build/release/bin/$b"
done
