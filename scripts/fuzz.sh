#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for SECONDS
# (default 60). Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
seconds=${1:-60}
shift || true

CC=clang CXX=clang++ build_tree fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_FUZZ=ON -DZR_WERROR=OFF
# Seeds made fresh from sox and the project's own writer, beside the committed ones.
bash "$root/fuzz/make_seeds.sh" "$root/build/fuzz/seeds" "$root/build/fuzz/bin/fuzz_seed_writer"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -v '^$' "$root/build/fuzz/fuzzers.txt" || true)
fi
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  work="$root/build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  [ -d "$root/build/fuzz/seeds/$name" ] && seeds+=("$root/build/fuzz/seeds/$name")
  echo "-- $t for ${seconds}s"
  log="$root/build/fuzz/$t.log"
  "$root/build/fuzz/bin/$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=0 "$work" "${seeds[@]}" \
    >"$log" 2>&1 || { tail -n 60 "$log"; echo "fuzz: $t failed"; exit 1; }
  # A report that did not stop the run is a failure all the same.
  if grep -qE 'runtime error:|ERROR: [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer' "$log"; then
    grep -m 5 -E 'runtime error:|ERROR: [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer' "$log"
    echo "fuzz: $t reported a fault"
    exit 1
  fi
done
echo "fuzz: ${#targets[@]} targets ran clean"
