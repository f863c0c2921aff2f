#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them, or only those named.
# Usage: scripts/bench.sh [--build-only] [bench_NAME...]
#   --build-only: configures and builds what it would run, and runs nothing
#   (CI, whose time is too short for the benchmarks themselves).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi
bash "$root/scripts/setup.sh"
configure_tree release -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  mapfile -t benches < <(grep -v '^$' "$root/build/release/benches.txt" || true)
fi
# Each benchmark's own target brings what it runs (orvane-app, a bundle).
phase "release bench build" cmake --build "$root/build/release" -j "$jobs" --target "${benches[@]}"
[ $build_only -eq 1 ] && exit 0
# Each benchmark's heading says when and under what load it ran, so that a
# figure copied from the output keeps its context.
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)
for b in "${benches[@]}"; do
  echo "== $b  ($(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d ' ' -f 1-3 /proc/loadavg), $(nproc) cores, ${cpu:-unknown processor})"
  "$root/build/release/bin/$b"
done
