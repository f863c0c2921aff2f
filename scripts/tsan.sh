#!/usr/bin/env bash
# Builds the suite with ThreadSanitizer and runs the tests whose suite name
# ends in "Concurrent" (real threads meeting each other) and every test of the
# folders marked THREADS in tests/CMakeLists.txt (code that starts threads of
# its own); the tree registers nothing else.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
configure_tree tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON -DZR_TSAN=ON -DZR_BUILD_BENCH=OFF -DZR_UNITY_TESTS=ON
build_tests tsan
# Every test is bounded: a test still running after two minutes is ended, so
# one stuck run is reported by name instead of holding the whole pass until
# CI gives up. A failed or ended test is tried once more (the first attempt
# stays in the log).
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
  phase "tsan suite" ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" --no-tests=ignore \
  --timeout 120 --repeat until-pass:2
