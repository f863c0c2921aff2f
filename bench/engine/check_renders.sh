#!/usr/bin/env bash
# Renders every factory program at 44.1 and 48 kHz and at 1x, 2x and 4x with
# bench_engine and compares the hash of each case's output bits against
# render_hashes.txt. Any change to the engine or the circuit solvers must keep
# the renders identical to the bit unless the sound is meant to change; then
# rerun with --update and commit the new list.
# Usage: bench/engine/check_renders.sh [--update] [BUILD_DIR]   (default build/release)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
build="${1:-$here/../../build/release}"
bench="$build/bin/bench_engine"
if [ ! -x "$bench" ]; then
  echo "no $bench: build the bench_engine target first" >&2
  exit 1
fi
actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT
"$bench" hashes 1 >"$actual"
if [ "$update" = 1 ]; then
  cp "$actual" "$here/render_hashes.txt"
  echo "render_hashes.txt updated"
  exit 0
fi
if diff -u "$here/render_hashes.txt" "$actual"; then
  echo "all $(wc -l <"$actual") renders identical"
else
  echo "renders differ from render_hashes.txt" >&2
  exit 1
fi
