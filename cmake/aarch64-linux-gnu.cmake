# Cross-builds for 64-bit Arm Linux with Debian's cross compiler
# (crossbuild-essential-arm64) against the :arm64 multiarch libraries
# (dpkg --add-architecture arm64; the build's -dev packages as NAME:arm64).
# scripts/cross-arm64.sh installs both and uses this file:
#   cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch keeps the target's libraries beside the host's, not in a sysroot:
# headers under /usr/include, libraries and .pc files under
# /usr/lib/aarch64-linux-gnu, where the cross compiler already looks.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target's libraries")
# Programs the build runs are the host's; what it finds to link is the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Tests and helper programs run through the user-mode emulator (qemu-user).
# Its -L option is left out on purpose: the cross sysroot's loader mixed with
# the :arm64 C library hangs in the first pthread_create, and the target's
# own loader under /lib is found without it.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
