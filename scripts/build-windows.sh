#!/usr/bin/env bash
# Cross-builds the Windows x64 bundle in Release:
#   build/windows/Vossmere_artefacts/Release/VST3/Vossmere.vst3
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build windows
bash scripts/windows-deps.sh build/windows-deps

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DVOSSMERE_WINDOWS_DEPS="$PWD/build/windows-deps/prefix" -DVOSSMERE_BUILD_TESTS=OFF
cmake --build build/windows --target Vossmere_VST3 -j "$(nproc)"

echo "Built: $PWD/build/windows/Vossmere_artefacts/Release/VST3/Vossmere.vst3"
