#!/usr/bin/env bash
# Builds Vossmere with its tests and benchmarks and runs every test; cross-builds the Windows bundle
# and runs its tests under Wine; then runs the in-process tests again under the address,
# undefined-behaviour and thread sanitizers, and fuzzes the state chunk and preset file readers and
# the component state as a host hands it to the module.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release
cmake --build build/test -j "$jobs"

# Editor tests need an X display; everything runs under a virtual one.
xvfb-run -a ctest --test-dir build/test --output-on-failure -j "$jobs"

# The source archive that the about panel names, from the committed tree.
cmake --build build/test --target VossmereSourceArchive

# The Windows x64 bundle, cross-built, and its tests under Wine: headless, quiet, in a throw-away
# prefix inside the build folder (cmake/wine-run.sh.in). Release only, one test executable for the
# in-process tests and one that loads the bundle as a host does.
bash scripts/windows-deps.sh build/windows-deps
cmake -S . -B build/test-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DVOSSMERE_WINDOWS_DEPS="$PWD/build/windows-deps/prefix"
cmake --build build/test-windows -j "$jobs"
ctest --test-dir build/test-windows --output-on-failure -j "$jobs"

# Sanitizer builds use clang with Release's NDEBUG, so that JUCE's debug assertions stay quiet on
# purpose-made bad input, with line tables only, to keep them short to build. <level> is -O1 where
# the code's speed matters (fuzzing) and -O0 where only the build time does.
sanitizer_build() {
    local folder=$1 level=$2 flags=$3
    shift 3
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSSMERE_SANITIZER_BUILD=ON \
          -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
          -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
          -DCMAKE_C_FLAGS_RELWITHDEBINFO="$level -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$level -g1 -DNDEBUG" \
          "$@"
}

# One build serves the address and undefined-behaviour sanitizers for the in-process tests and the
# fuzz targets: everything is compiled for libFuzzer's coverage, only the fuzz targets link its main.
# Each fuzz target runs for a bounded time from its seeds; a crash, a hang or a failed check fails.
sanitizer_build build/asan -O1 "-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer" \
                -DVOSSMERE_FUZZERS=ON -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/support/ubsan.supp"
xvfb-run -a ctest --test-dir build/asan -LE fuzz --output-on-failure -j "$jobs"
xvfb-run -a ctest --test-dir build/asan -L fuzz --output-on-failure -j "$jobs"

# The tests labelled "sanitizer" (concurrency tests) once more under the thread sanitizer; only they
# and the code they link are built.
sanitizer_build build/tsan -O0 "-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build/tsan --target VossmereSanitizerTests -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    xvfb-run -a ctest --test-dir build/tsan -L sanitizer --output-on-failure -j "$jobs"
