#!/usr/bin/env bash
# Sets up the machine, builds Orvane in release mode and starts the
# standalone program, orvane-app: the editor in a window, sound and notes
# through JACK (jackd, or PipeWire's JACK: "pw-jack scripts/run.sh"). Without
# a JACK server it still runs and says so.
# The bank render and the other benchmarks stay in scripts/bench.sh.
#
# Usage: scripts/run.sh [--smoke SECONDS]
#   --smoke: no person, no display: starts the program on a private Xvfb
#   (with its own settings folder), ends it with SIGTERM after SECONDS and
#   fails unless it was still running then and exited with 0. CI runs this.
set -euo pipefail
source "$(dirname "$0")/common.sh"

smoke=""
if [ "${1:-}" = "--smoke" ]; then
  smoke=${2:-5}
fi

phase setup bash "$root/scripts/setup.sh"
configure_tree release -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF
phase "release build" cmake --build "$root/build/release" -j "$jobs" --target orvane-app
app="$root/build/release/bin/orvane-app"

if [ -z "$smoke" ]; then
  exec "$app"
fi

scratch=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
  echo "run.sh: Xvfb did not start" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
display=":$(head -n1 "$scratch/display")"

smoke_start=$(date +%s)
DISPLAY="$display" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" "$app" &
app_pid=$!
sleep "$smoke"
if ! kill -0 "$app_pid" 2>/dev/null; then
  rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  echo "run.sh: orvane-app ended on its own (exit $rc) before the smoke time was up" >&2
  exit 1
fi
kill -TERM "$app_pid"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
if [ "$rc" -ne 0 ]; then
  echo "run.sh: orvane-app exited with $rc after SIGTERM" >&2
  exit 1
fi
echo "run.sh: orvane-app ran ${smoke}s on $display and ended cleanly"
echo "time: smoke $(($(date +%s) - smoke_start)) s"
