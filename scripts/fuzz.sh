#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS
# (default 60), several at a time. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
seconds=${1:-60}
shift || true

CC=clang CXX=clang++ configure_tree fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_FUZZ=ON -DZR_WERROR=OFF
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -v '^$' "$root/build/fuzz/fuzzers.txt" || true)
fi
# Only the fuzz targets and the seed writer: the libraries they link are all
# the tree needs.
phase "fuzz build" cmake --build "$root/build/fuzz" -j "$jobs" --target fuzz_seed_writer "${targets[@]}"
# Seeds made fresh from sox and the project's own writer, beside the committed ones.
bash "$root/fuzz/make_seeds.sh" "$root/build/fuzz/seeds" "$root/build/fuzz/bin/fuzz_seed_writer"

# run_target NAME: one target for the set time; its log is shown when it
# fails or a sanitizer reported without stopping it.
run_target() {
  local t=$1 name=${1#fuzz_}
  local work="$root/build/fuzz/corpus/$name" log="$root/build/fuzz/$1.log"
  mkdir -p "$work"
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  [ -d "$root/build/fuzz/seeds/$name" ] && seeds+=("$root/build/fuzz/seeds/$name")
  echo "-- $t for ${seconds}s"
  if ! "$root/build/fuzz/bin/$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=0 "$work" "${seeds[@]}" \
    >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $t failed"
    return 1
  fi
  if grep -qE 'runtime error:|ERROR: [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer' "$log"; then
    grep -m 5 -E 'runtime error:|ERROR: [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer' "$log"
    echo "fuzz: $t reported a fault"
    return 1
  fi
}

# Each target is one process on one core: half the machine's cores run
# targets side by side, each still for the full time.
run_all() {
  local parallel=$(((jobs + 1) / 2)) running=0 failed=0
  for t in "${targets[@]}"; do
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return $failed
}
phase "fuzz run" run_all
echo "fuzz: ${#targets[@]} targets ran clean"
