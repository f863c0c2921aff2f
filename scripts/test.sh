#!/usr/bin/env bash
# Sets up the machine, builds and runs every test:
#   1. the suite built with warnings as errors;
#   2. the suite again under AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the concurrency tests under ThreadSanitizer;
#   4. every fuzz target for a short, bounded time.
# Between 1 and 2, the factory bank cross-built for arm64 and rendered under
# qemu-aarch64 is compared with this machine's (scripts/cross-arm64.sh --bank).
# --quick runs step 1 only.
set -euo pipefail
source "$(dirname "$0")/common.sh"
phase setup bash "$root/scripts/setup.sh"
trap phase_total EXIT

quick=0
[ "${1:-}" = "--quick" ] && quick=1

# A test that fails or runs out of time is tried again (once, or as often as
# TRIES says); the first attempt stays in the log, so a flaky test is still
# seen. Those retries come at once, under the load that may have made the
# test fail; what still fails gets its last tries after the whole suite, on a
# quiet machine, a few at a time.
run_suite() {
  phase "$1 suite" run_suite_in "$@"
}
run_suite_in() {
  local dir="$root/build/$1"
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 --repeat "until-pass:${TRIES:-2}" "$@" && return 0
  echo "== the failed tests again, after the rest of the suite"
  ctest --test-dir "$dir" --output-on-failure -j 4 --timeout 300 --repeat "until-pass:${TRIES:-2}" --rerun-failed "$@"
}

echo "== tests (warnings as errors)"
build_tree ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON -DZR_UNITY_TESTS=ON
run_suite ci
[ $quick -eq 1 ] && exit 0

echo "== the factory bank on arm64 under the emulator, against this tree's"
phase "arm64 bank total" bash "$root/scripts/cross-arm64.sh" --bank
prune_tree arm64
prune_tree ci

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
configure_tree asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON -DZR_SANITIZE=ON -DZR_BUILD_BENCH=OFF -DZR_UNITY_TESTS=ON
build_tests asan
# The runtime's own record of dynamic TLS blocks guesses a block's bounds
# from a header older C libraries put before it; a small block that lands 16
# bytes into a page gets bounds read from ASan's chunk header, and the leak
# check at exit crashes scanning them ("Tracer caught signal 11"). Mesa's
# driver has such blocks, so where they land decided which window test
# crashed. Without the record, those blocks are still scanned, as memory
# the dynamic linker allocated. llvmpipe rasterizes in the calling thread:
# with sixteen suites at once, its threads only oversubscribe the machine.
LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 TRIES=3 run_suite asan
prune_tree asan

echo "== concurrency tests under ThreadSanitizer"
bash "$root/scripts/tsan.sh"
prune_tree tsan

echo "== fuzz targets (short run)"
bash "$root/scripts/fuzz.sh" "${ZR_FUZZ_SECONDS:-10}"
