#!/usr/bin/env bash
# Builds the suite with ThreadSanitizer and runs the tests
# whose suite name ends in "Concurrent" (real threads meeting each other).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$root/scripts/setup.sh"
build_tree tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON -DZR_TSAN=ON -DZR_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" -R "Concurrent\." --no-tests=ignore
