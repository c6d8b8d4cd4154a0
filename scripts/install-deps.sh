#!/usr/bin/env bash
# Installs the Debian 12 packages that Vossmere needs, by group:
#   build          the Linux bundle
#   test           the tests, sanitizer and fuzz runs, and benchmarks of the Linux build
#   windows        the Windows x64 bundle (cross-compiler, MinGW zlib, and dpkg-dev to unpack the
#                  libpng, libjpeg-turbo and expat sources that scripts/windows-deps.sh builds)
#   windows-test   the Windows tests (Wine, and GoogleTest's sources to build it for Windows)
# With no group, it installs them all.
set -euo pipefail

declare -A groups=(
    [build]="build-essential cmake pkg-config ccache juce-modules-source libexpat1-dev"
    [test]="libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth fonts-dejavu-core"
    [windows]="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev debian-archive-keyring"
    [windows-test]="wine64 googletest"
)

selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=(build test windows windows-test)

packages=()
for group in "${selected[@]}"; do
    [ -n "${groups[$group]+set}" ] || { echo "install-deps: unknown group '$group'" >&2; exit 2; }
    read -r -a listed <<< "${groups[$group]}"
    packages+=("${listed[@]}")
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

# sudo starts apt with a clean environment, so the setting goes on apt's own command line.
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
