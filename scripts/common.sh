# Shared by the scripts in this folder: paths and the configure-and-build step.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# build_tree NAME [cmake options...]: configures build/NAME with Ninja and
# builds every target in it. Warnings stop the build only where asked: the
# test scripts pass -DZR_WERROR=ON, CI sets ZR_WERROR=ON in the environment
# for the main command; a user's run and benchmarks never stop on one. The
# value is passed every time so that a tree configured by CI once does not
# keep it for the next user run.
build_tree() {
  local name=$1
  shift
  cmake -S "$root" -B "$root/build/$name" -G Ninja -DZR_WERROR="${ZR_WERROR:-OFF}" -DZR_SMALL_DEBUG_INFO=ON "$@" >/dev/null
  cmake --build "$root/build/$name" -j "$jobs"
}

# prune_tree NAME: drops build/NAME once its tests have passed, when
# ZR_PRUNE_BUILDS is set (CI, where disk is short).
prune_tree() {
  if [ -n "${ZR_PRUNE_BUILDS:-}" ]; then rm -rf "${root:?}/build/$1"; fi
}
