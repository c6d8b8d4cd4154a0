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
