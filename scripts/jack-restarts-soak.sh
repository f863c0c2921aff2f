#!/usr/bin/env bash
# orvane-app through many plain restarts of its JACK server, on a loaded
# machine: after each restart its ports (stereo out and MIDI in) must come
# back. A restart whose ports do not come back within the wait ends the run
# with the program's log, the title it shows and every thread's stack.
#
# Usage: scripts/jack-restarts-soak.sh [--runs N] [--restarts N] [--load N] [--app PATH]
#   --runs: separate runs, each with a fresh program (default 3)
#   --restarts: server restarts in each run (default 100)
#   --load: busy loops at nice 19 kept running meanwhile (default 12)
#   --app: the program (default build/dev/bin/orvane-app)
# Prints one line a run ("run 1: 100 of 100 restarts, ports back in
# 0.08-3.1 s") and exits non-zero when any port was lost.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

runs=3
restarts=100
load=12
app="$root/build/dev/bin/orvane-app"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --restarts) restarts=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --app) app=$2; shift 2 ;;
    *) echo "jack-restarts-soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$app" ] || { echo "jack-restarts-soak.sh: no program at $app" >&2; exit 2; }

scratch=$(mktemp -d)
server="zrsoak$$"
xvfb_pid=""
app_pid=""
jackd_pid=""
busy_pids=()
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$jackd_pid" ] && kill -TERM "$jackd_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch" "/dev/shm/jack_${server}_$(id -u)_0" /dev/shm/jack_sem*"$server"* 2>/dev/null || true
}
trap cleanup EXIT

export JACK_DEFAULT_SERVER=$server
export JACK_NO_AUDIO_RESERVATION=1

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$scratch/display")"

for _ in $(seq "$load"); do
  nice -n 19 sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

start_server() {
  jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >>"$scratch/jackd.log" 2>&1 &
  jackd_pid=$!
}

stop_server() {
  kill -TERM "$jackd_pid" 2>/dev/null || true
  wait "$jackd_pid" 2>/dev/null || true
  jackd_pid=""
}

# Waits up to $1 seconds for the program's ports; true when both are there.
ports_back() {
  local until=$(($(date +%s) + $1)) ports
  while [ "$(date +%s)" -lt "$until" ]; do
    ports=$(timeout 10 jack_lsp 2>/dev/null || true)
    if grep -q ':out_2$' <<<"$ports" && grep -q ':midi_in$' <<<"$ports"; then return 0; fi
    sleep 0.05
  done
  return 1
}

now_ms() { date +%s%3N; }

lost=0
for run in $(seq "$runs"); do
  home="$scratch/home$run"
  mkdir -p "$home/config" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  start_server
  DISPLAY="$display" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    LP_NUM_THREADS=2 "$app" >"$home/app.log" 2>&1 &
  app_pid=$!
  if ! ports_back 60; then
    echo "run $run: the ports never came up" >&2
    cat "$home/app.log" >&2
    exit 1
  fi
  fastest="" slowest="" done_count=0
  for restart in $(seq "$restarts"); do
    stop_server
    start_server
    started=$(now_ms)
    if ! ports_back 30; then
      echo "run $run: the ports were lost at restart $restart" >&2
      echo "--- window: $(DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -m1 Orvane)" >&2
      echo "--- program log" >&2
      cat "$home/app.log" >&2
      echo "--- stacks" >&2
      gdb -p "$app_pid" -batch -ex "thread apply all bt" 2>/dev/null | grep -E '^(Thread|#)' >&2 || true
      lost=1
      break
    fi
    took=$(($(now_ms) - started))
    [ -z "$fastest" ] || [ "$took" -lt "$fastest" ] && fastest=$took
    [ -z "$slowest" ] || [ "$took" -gt "$slowest" ] && slowest=$took
    done_count=$restart
  done
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  stop_server
  printf 'run %d: %d of %d restarts, ports back in %s-%s s (load %s)\n' "$run" "$done_count" "$restarts" \
    "$(awk "BEGIN{printf \"%.2f\", ${fastest:-0}/1000}")" "$(awk "BEGIN{printf \"%.2f\", ${slowest:-0}/1000}")" \
    "$(cut -d' ' -f1 /proc/loadavg)"
  [ "$lost" -eq 0 ] || exit 1
done
