#!/usr/bin/env bash
# Runs a command on a busy machine, the way CI's runs share theirs: busy
# loops keep every core wanted while the command runs, and end with it.
# For trying tests under load (the suite must pass there every run).
#
# Usage: scripts/cpu-load.sh [--busy N] [--nice N] -- COMMAND [ARGS...]
#   --busy: busy loops (default 30)
#   --nice: their niceness (default 19, so that people on the machine are
#           hardly slowed; a lower one takes more from the command too)
# Exits with the command's status.
set -euo pipefail

busy=30
niceness=19
while [ $# -gt 0 ]; do
  case "$1" in
    --busy) busy=$2; shift 2 ;;
    --nice) niceness=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "cpu-load.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "cpu-load.sh: no command given" >&2; exit 2; }

busy_pids=()
cleanup() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$busy"); do
  nice -n "$niceness" sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

rc=0
"$@" || rc=$?
exit $rc
