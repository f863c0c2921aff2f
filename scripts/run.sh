#!/usr/bin/env bash
# Sets up the machine, builds Orvane and runs it. Until the standalone
# program exists this renders the factory bank: every program plays a fixed
# phrase through the plug-in instance and is written as a 32-bit float WAV
# into build/release/bank/, with a table of levels and realtime factors.
# The other benchmarks stay reachable through scripts/bench.sh.
set -euo pipefail
source "$(dirname "$0")/common.sh"
exec bash "$root/scripts/bench.sh" bench_bank_render
