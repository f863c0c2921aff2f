#!/usr/bin/env bash
# Cross-builds the tree for 64-bit Arm with Debian's own means and checks it
# under the user-mode emulator, as a packager for arm64 would:
#   1. installs the cross compiler, qemu-user and the build's libraries as
#      :arm64 packages (adding the arm64 architecture to dpkg);
#   2. cross-builds build/arm64 with cmake/aarch64-linux-gnu.cmake;
#   3. runs the test executables that need no display, GL or JACK under
#      qemu-aarch64 (those left out, and the tests filtered out of the rest,
#      are listed below with the reason);
#   4. renders the factory bank on this machine and under the emulator and
#      compares the takes sample by sample: the worst difference of each
#      program in dBFS, failing above -140 dBFS.
# --bank does steps 1, 2 (configured as for the whole run, tests and all,
# so that a dependency the whole run needs fails here too; then the bank
# renderer alone built) and 4 over the first ZR_BANK_SECONDS seconds of each
# take (1.5 by default, every note of the phrase), for CI.
# ZR_JOBS caps the parallel compile jobs, ZR_LOAD_LIMIT the load average
# under which more are started (a shared machine).
set -euo pipefail
source "$(dirname "$0")/common.sh"

mode=all
[ "${1:-}" = "--bank" ] && mode=bank
tree="$root/build/arm64"
native="$root/build/ci"
bank_limit_db=-140
build_args=(-j "$jobs")
[ -n "${ZR_LOAD_LIMIT:-}" ] && build_args+=(-- -l "$ZR_LOAD_LIMIT")

# The build's libraries, as in scripts/packages.txt, for the target. GTK 4's
# development package cannot be installed beside the host's packages on
# Debian 12 (its introspection data pins python3 of the same architecture):
# its benchmark peer is left out of the cross-build.
cross_libraries=(
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libflac-dev libmpg123-dev libstb-dev libglu1-mesa-dev libfreetype-dev libharfbuzz-dev
  libutf8proc-dev libfribidi-dev
  libfontconfig-dev libepoxy-dev libegl-dev libx11-dev libxi-dev libxrandr-dev libxfixes-dev libxext-dev
  libxcursor-dev libxtst-dev libjack-jackd2-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-xcb-dev libpipewire-0.3-dev libdbus-1-dev
  libcairo2-dev libpng-dev libjpeg-dev libfftw3-dev libsndfile1-dev
  libfmt-dev libssl-dev libabsl-dev libsamplerate0-dev libyaml-dev libsqlite3-dev librsvg2-dev
  libkissfft-dev libpango1.0-dev libgtk-3-dev libgtksourceview-4-dev libinih-dev libglib2.0-dev
)

# Test executables that need a display, GL or JACK (an X server, llvmpipe,
# a JACK server) or that build and run programs of their own: not run under
# the emulator.
needs_more='(_window_tests|x11|_gl_|render|integration|platform_|jack|_app_|^zr_app_|^orvane_app_|standalone'
needs_more+='|own_project|gain_plugin|dial_tests|first_window|_panel_tests|^zra_strip_tests|^vg_tests'
needs_more+='|^zr_text_x11|^zra_vst3_tests|^zra_auv2_tests)'

# Tests filtered out of the executables that do run. Without binfmt_misc
# (not mounted on these machines) a program cannot execute an arm64 program
# again: a death test in the thread-safe style re-executes its own
# executable, the preset library's two-process tests start a second copy of
# theirs as the other program. Death tests in the fast style only fork and
# run, but where the child dies of a signal the emulator writes a line of
# its own to the child's standard error ("qemu: uncaught target signal 6"):
# the small vector's, which expect that to stay empty, are left out too.
# The emulator (qemu-user 7.2) also differs from an arm64 kernel and core:
# statx says it filled in the mount id and leaves it 0, so a bind mount
# cannot be told from its source; and it lets a sequentially consistent
# store be passed by a later load (an arm64 store-buffering test with
# stlr/ldar sees both loads read 0 a few times in 200,000 rounds, which Arm
# forbids), which the audio tap's hand-over between threads relies on.
declare -A skipped_tests=(
  [qk_container_tests]='SmallVectorDeathTest.*'
  [zr_async_tests]='EventLoopExitConcurrent.PoolTaskPostingDuringProcessExitIsSafe'
  [zr_file_tests]='VirtualFileSystemTest.CopyFileOntoAFullDiskFailsAndLeavesNoPartialCopy:DesktopIntegration.AnItemOnABindMountGoesToTheTrashOfItsMount'
  [zra_core_tests]='AudioTapConcurrent.DetachingWaitsUntilTheAudioThreadLeftTheRecorder'
  [file_browser_tests]='FileBrowserOps.PastingOntoAFullVolumeKeepsTheOriginalAndSaysWhy'
  [zr_containers_tests]='PopupWindowTest.TracingIsOnWithAnEmptyVariableAndTellsEachSettlePassAndTheShow'
  [zr_menus_tests]='MenuWindowTest.TracesTheWidthItGrowsTo:MenuWindowTest.TracesTheClickedItem'
  [zr_devtools_testing_tests]='GUIDriverDefaultFolder.GoesWithWhatTheDriverWroteWhenTheProgramEnds'
  [zra_presets_tests]="TwoProgramsModelTest.*:KilledEditTest.*:$(printf '%s:' \
    LibraryTest.AnotherProgramsEditsSurviveThisOnesNextWriteKeyByKey \
    LibraryTest.AnotherProgramsNewPresetsAndMetadataShowWhenItWritesThem \
    LibraryTest.OfTwoProgramsSavingOneNewNameAtOnceTheSecondIsToldItIsTaken \
    LibraryTest.ANewFileUnderANameLeftWithMetadataStartsWithNone \
    LibraryTest.EditsOfTwoProgramsThatDidNotSeeEachOthersWriteAllStay \
    LibraryTest.AnotherProgramsNewPresetUnderARenamedPresetsOldNameKeepsItsOwnMetadata \
    LibraryTest.ASaveRunningInAnotherProgramKeepsItsFileAtTheFirstScan \
    LibraryTest.NoEditIsLostToAWriteOnASlowDiskOrToAHeldLock \
    SharedFolderLockTest.OnlyAUserWhoMayWriteTheFolderHoldsItsLock \
    SharedFolderLockTest.ALinkOrAPipeUnderTheLockFilesNameIsReplacedNotFollowed \
    UnchangedMetaTest.ASaveThatChangesNoMetadataLeavesTheFileAsItIs \
    UnchangedMetaTest.AnotherProgramsWriteDuringASaveThatChangesNoMetadataIsKept \
    UnchangedMetaTest.ASaveWritesTheFileWhereItDoesNotHoldTheIndex \
    LibraryTest.NotesAnotherMemberForgedMoveAndRemoveNothingOfTheMusiciansAtItsStart \
    LibraryTest.AStandInLeftByAnotherMembersKilledRenameGoesAtTheirNextStart \
    'TwoProgramsOnFileSystemTest.TheHistoriesThatFoundTheFaultsKeepEveryEditOnItsPreset/*' \
    'TwoProgramsOnFileSystemTest.RandomHistoriesKeepEveryEditOnItsPreset/*' \
    'TwoProgramsOnFileSystemTest.AProgramKilledAtAnyStepOfARenameLeavesEachPresetWholeUnderOneName/*')"
)

# Executables that take longer under the emulator than the rest together
# (the engine's tests render every program) run in shards side by side.
declare -A shard_counts=([orvane_engine_tests]=8)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

install_cross_packages() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  local wanted=(crossbuild-essential-arm64 qemu-user pkgconf:arm64) missing=() pkg
  for pkg in "${cross_libraries[@]}"; do wanted+=("$pkg:arm64"); done
  for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "cross: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # A :arm64 library must be the same version as the host's copy: apt
  # upgrades the host's where the archive has a newer one. The target's
  # packages' own set-up programs (gdk-pixbuf's loaders cache and the like)
  # cannot run on this machine; nothing here needs what they would write.
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_cross() {
  configure_tree arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON -DZR_UNITY_TESTS=ON "$@"
}

# The native tree's bank renderer and comparer, configured as the test
# script configures it.
build_native_bank() {
  if [ ! -f "$native/build.ninja" ]; then
    configure_tree ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON -DZR_UNITY_TESTS=ON
  fi
  phase "native bank build" cmake --build "$native" --target bench_bank_render bench_bank_compare "${build_args[@]}"
}

# run_emulated EXE SHARD SHARDS LOG: one shard of a test executable under
# the emulator, from the folder CTest runs it in. Plain qemu-aarch64 finds
# the target's loader and libraries under /lib and /usr/lib/aarch64-linux-gnu
# by itself. A shard that fails runs once more, as the test script retries a
# test; the first attempt stays beside the log (LOG.first).
run_emulated() {
  local exe=$1 shard=$2 shards=$3 log=$4 filter=()
  [ -n "${skipped_tests[$exe]:-}" ] && filter=(--gtest_filter="-${skipped_tests[$exe]}")
  run_emulated_once "$exe" "$shard" "$shards" "$log" "${filter[@]}" && return 0
  mv "$log" "$log.first"
  echo "$exe (shard $shard of $shards) failed once under the emulator; run again" >&2
  run_emulated_once "$exe" "$shard" "$shards" "$log" "${filter[@]}"
}
run_emulated_once() {
  local exe=$1 shard=$2 shards=$3 log=$4
  shift 4
  (cd "$tree/tests" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    timeout 1800 qemu-aarch64 "$tree/bin/$exe" "$@") >"$log" 2>&1
}

emulated_suite() {
  local logs="$tree/emulated" exe total=0 failed=0 count=0
  local all=() run=()
  rm -rf "$logs" && mkdir -p "$logs"
  mapfile -t all < <(grep -v '^$' "$tree/tests.txt")
  for exe in "${all[@]}"; do
    if [[ $exe =~ $needs_more ]]; then
      echo "left out (needs a display, GL, JACK or programs of its own): $exe"
    else
      run+=("$exe")
    fi
  done
  export -f run_emulated run_emulated_once
  export tree skipped_tests_text
  skipped_tests_text=$(declare -p skipped_tests)
  local items=() item shard shards passed
  for exe in "${run[@]}"; do
    shards=${shard_counts[$exe]:-1}
    for ((shard = 0; shard < shards; shard++)); do items+=("$exe $shard $shards"); done
  done
  # Each emulated shard runs on about one core (a few start threads).
  printf '%s\n' "${items[@]}" | xargs -P "$jobs" -L 1 bash -c \
    'eval "$skipped_tests_text"; run_emulated "$1" "$2" "$3" "$0/$1.$2.log" || echo "$1 $2" >>"$0/failed.txt"' "$logs"
  for item in "${items[@]}"; do
    read -r exe shard shards <<<"$item"
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$logs/$exe.$shard.log" | tail -n 1)
    total=$((total + ${passed:-0}))
  done
  count=${#run[@]}
  if [ -f "$logs/failed.txt" ]; then
    failed=$(wc -l <"$logs/failed.txt")
    while read -r exe shard; do
      echo "== $exe (shard $shard) failed under the emulator"
      grep -E '^\[  FAILED  \]|signal|timeout' "$logs/$exe.$shard.log" | head -n 40 || tail -n 20 "$logs/$exe.$shard.log"
    done <"$logs/failed.txt"
  fi
  for exe in "${!skipped_tests[@]}"; do echo "filtered out of $exe under the emulator: ${skipped_tests[$exe]}"; done
  echo "emulated: $count executables, $total tests passed, $failed failed (executables or shards)"
  [ "$failed" -eq 0 ]
}

# compare_bank SECONDS: renders every program natively and under the
# emulator (one process a program, one a core) and compares.
compare_bank() {
  local seconds=$1 out="$root/build/bank-arm64"
  rm -rf "$out" && mkdir -p "$out"
  quiet "$native/bin/bench_bank_render" --seconds "$seconds" "$out/x86_64"
  local programs
  programs=$(find "$out/x86_64" -name '*.wav' | wc -l)
  seq 0 $((programs - 1)) | xargs -P "$jobs" -I{} \
    qemu-aarch64 "$tree/bin/bench_bank_render" --seconds "$seconds" --program {} "$out/arm64" >/dev/null
  "$native/bin/bench_bank_compare" "$out/x86_64" "$out/arm64" "$bank_limit_db"
}

phase "cross packages" install_cross_packages
build_native_bank
configure_cross
if [ $mode = bank ]; then
  phase "arm64 build" cmake --build "$tree" --target bench_bank_render "${build_args[@]}"
  phase "arm64 bank" compare_bank "${ZR_BANK_SECONDS:-1.5}"
  exit 0
fi
phase "arm64 build" cmake --build "$tree" "${build_args[@]}"
status=0
phase "arm64 suite" emulated_suite || status=1
phase "arm64 bank" compare_bank 5 || status=1
exit $status
