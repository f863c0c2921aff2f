#!/usr/bin/env bash
# Sets up the machine, builds Orvane and runs it. Until the standalone
# program exists this builds and runs the benchmarks and prints their tables.
set -euo pipefail
source "$(dirname "$0")/common.sh"
exec bash "$root/scripts/bench.sh" "$@"
