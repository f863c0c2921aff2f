# Shared by the scripts in this folder: paths, phase timing and the
# configure-and-build step.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ZR_JOBS:-$(nproc)}

# The whole run's start: .ci/run sets it so the total counts every script.
export ZR_RUN_START=${ZR_RUN_START:-$(date +%s)}

# phase NAME COMMAND...: runs COMMAND and prints its wall time on one line
# ("time: NAME 123 s"), so a slow phase shows in every log. The command's
# exit status is returned.
phase() {
  local name=$1
  shift
  local start rc=0
  start=$(date +%s)
  "$@" || rc=$?
  echo "time: $name $(($(date +%s) - start)) s"
  return $rc
}

# phase_total: the wall time since the run began.
phase_total() {
  echo "time: total $(($(date +%s) - ZR_RUN_START)) s"
}

# configure_tree NAME [cmake options...]: configures build/NAME with Ninja.
# Warnings stop the build only where asked: the test scripts pass
# -DZR_WERROR=ON, CI sets ZR_WERROR=ON in the environment for the main
# command; a user's run and benchmarks never stop on one. The value is
# passed every time so that a tree configured by CI once does not keep it
# for the next user run.
configure_tree() {
  local name=$1
  shift
  phase "$name configure" quiet cmake -S "$root" -B "$root/build/$name" -G Ninja -DZR_WERROR="${ZR_WERROR:-OFF}" \
    -DZR_SMALL_DEBUG_INFO=ON "$@"
}

# quiet COMMAND...: runs COMMAND with its standard output dropped (errors
# still show).
quiet() {
  "$@" >/dev/null
}

# build_tree NAME [cmake options...]: configures build/NAME and builds every
# target in it.
build_tree() {
  local name=$1
  configure_tree "$@"
  phase "$name build" cmake --build "$root/build/$name" -j "$jobs"
}

# prune_tree NAME: drops build/NAME once its tests have passed, when
# ZR_PRUNE_BUILDS is set (CI, where disk is short).
prune_tree() {
  if [ -n "${ZR_PRUNE_BUILDS:-}" ]; then rm -rf "${root:?}/build/$1"; fi
}

# build_tests NAME: builds only the test executables of build/NAME (and what
# they link or start), for the trees that build nothing else they run.
build_tests() {
  local tests
  mapfile -t tests < <(grep -v '^$' "$root/build/$1/tests.txt" || true)
  phase "$1 build" cmake --build "$root/build/$1" -j "$jobs" --target "${tests[@]}"
}
