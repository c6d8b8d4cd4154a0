#!/usr/bin/env bash
# Builds Vossmere with its tests and benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release
cmake --build build/test -j "$jobs"

# Editor tests need an X display; everything runs under a virtual one.
xvfb-run -a ctest --test-dir build/test --output-on-failure -j "$jobs"

# The tests labelled "sanitizer" once more, built with clang's thread sanitizer in a build folder of
# their own; only they and the code they link are built.
tsan_flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSSMERE_SANITIZER_BUILD=ON \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_C_FLAGS="$tsan_flags" -DCMAKE_CXX_FLAGS="$tsan_flags" \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build build/tsan --target VossmereSanitizerTests -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    xvfb-run -a ctest --test-dir build/tsan -L sanitizer --output-on-failure -j "$jobs"
