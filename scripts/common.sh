# Shared by the scripts in this folder: paths and the configure-and-build step.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# build_tree NAME [cmake options...]: configures build/NAME with Ninja and
# builds every target in it.
build_tree() {
  local name=$1
  shift
  cmake -S "$root" -B "$root/build/$name" -G Ninja -DZR_WERROR=ON "$@" >/dev/null
  cmake --build "$root/build/$name" -j "$jobs"
}
