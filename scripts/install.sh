#!/usr/bin/env bash
# Builds Vossmere in Release and installs Vossmere.vst3 into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build

jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
      -DVOSSMERE_BUILD_TESTS=OFF -DVOSSMERE_BUILD_BENCH=OFF -DVOSSMERE_INSTALL_PLUGIN=ON
cmake --build build/release --target Vossmere_VST3 -j "$jobs"

echo "Installed: $HOME/.vst3/Vossmere.vst3"
