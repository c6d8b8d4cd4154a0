#!/usr/bin/env bash
# Builds static MinGW libraries of libpng and libjpeg-turbo, which JUCE's image loaders need on Windows,
# and of expat, which reads the plug-in's state and preset XML, from Debian's own source packages, since
# Debian 12 ships no MinGW package of them. Usage:
#   scripts/windows-deps.sh <folder>     (the libraries and headers land in <folder>/prefix)
# The sources are fetched with `apt-get source` through a private apt configuration that holds the
# deb-src entries, so the machine's own package sources stay as they are; everything stays under
# <folder>, which lies under build/ and so outside git.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$0")/.."

root=$(realpath -m "${1:-build/windows-deps}")
prefix=$root/prefix
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake

# Built once; again only when this script or the toolchain changes.
recipe="recipe $(cat "$script" "$toolchain" | sha256sum | cut -d ' ' -f 1)"
if [ -f "$prefix/built" ] && grep -qxF "$recipe" "$prefix/built"; then
    exit 0
fi

# A run that stopped half way leaves no stamp; start over in the folders this script owns.
rm -rf "$root/apt" "$root/src" "$root/build" "$prefix"
mkdir -p "$root/apt/lists/partial" "$root/src"

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$root/apt/sources.list" <<SOURCES
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
SOURCES

apt_options=(
    -o Dir::Etc::SourceList="$root/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$root/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o Debug::NoLocking=1
)
# apt drops to its own user for downloads, which may not reach a folder under the build tree.
[ "$(id -u)" -ne 0 ] || apt_options+=(-o APT::Sandbox::User=root)

apt-get "${apt_options[@]}" -qq update

# The newest version first; a mirror that lists a version it cannot serve yet falls back to the one
# before it.
fetch_source() {
    local package=$1 version
    for version in $(apt-cache "${apt_options[@]}" showsrc --only-source "$package" |
                     awk '/^Version:/ { print $2 }' | sort -u -V -r); do
        if (cd "$root/src" && apt-get "${apt_options[@]}" -qq --only-source source "$package=$version" >/dev/null); then
            return 0
        fi
        echo "windows-deps: $package $version could not be fetched, trying the version before it" >&2
    done
    echo "windows-deps: no source of $package could be fetched" >&2
    return 1
}
fetch_source libpng1.6
fetch_source libjpeg-turbo
fetch_source expat

source_folder() { find "$root/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

build() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$root/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >/dev/null
    cmake --build "$root/build/$name" -j "$jobs" >/dev/null
    cmake --install "$root/build/$name" >/dev/null
}

zlib=/usr/x86_64-w64-mingw32/lib/libz.a
png=$(source_folder libpng1.6)
jpeg=$(source_folder libjpeg-turbo)
expat=$(source_folder expat)

build libpng "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DSKIP_INSTALL_PROGRAMS=ON \
      -DSKIP_INSTALL_FILES=ON
build libjpeg "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
      -DCMAKE_INSTALL_DEFAULT_LIBDIR=lib
# Debian's expat source is upstream's whole repository; the library's own tree is its expat folder.
# Debian's security fixes test `XML_DTD == 1`, the value its autotools build defines; the CMake
# build's config header would define it empty, so it is given the same value.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$expat/expat/expat_config.h.cmake"
grep -qx '#cmakedefine XML_DTD 1' "$expat/expat/expat_config.h.cmake"
build expat "$expat/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
      -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DCMAKE_INSTALL_LIBDIR=lib

# JUCE reads libjpeg with JPEG_INTERNALS defined, which needs jpegint.h beside jpeglib.h.
cp "$jpeg/jpegint.h" "$prefix/include/"

# windows.h has already defined `boolean` (in rpcndr.h) when JUCE includes jpeglib.h inside a
# namespace of its own, so jconfig.h would skip its typedef there and JUCE's `using` of it would
# fail. Both are unsigned char, so the installed header declares it unconditionally.
sed -i 's/^#ifndef __RPCNDR_H__ .*$/#if 1 \/* JUCE includes this inside a namespace of its own *\//' \
    "$prefix/include/jconfig.h"
grep -q 'JUCE includes this' "$prefix/include/jconfig.h"

{ echo "$recipe"; (cd "$root/src" && ls ./*.dsc); } > "$prefix/built"
