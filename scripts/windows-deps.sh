#!/usr/bin/env bash
# Builds the Windows x64 libraries that Debian ships only for Linux (libpng, libjpeg and GoogleTest)
# from Debian's own sources with the MinGW-w64 toolchain, into a cache folder that later builds reuse.
# Usage: scripts/windows-deps.sh [folder]   (default: $COILVOX_WINDOWS_DEPS or ~/.cache/coilvox/mingw-w64)
# Prints the folder on its last line. Needs the "windows" packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

prefix="${1:-${COILVOX_WINDOWS_DEPS:-$HOME/.cache/coilvox/mingw-w64}}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
toolchain="$root/cmake/WindowsToolchain.cmake"

# The cache is keyed on the source versions and this script, so a Debian update or a change here
# rebuilds it.
key="$(dpkg-query -W -f='${Version}' libpng-dev libjpeg62-turbo-dev googletest 2>/dev/null | tr '\n' ' ')$(sha1sum "$0" "$toolchain" | cut -c1-40 | tr '\n' ' ')"
if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$key" ]; then
    echo "$prefix"
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

# apt-get source wants deb-src lines; add them for the suites this machine already uses.
if ! apt-cache showsrc libpng1.6 >/dev/null 2>&1 || [ -z "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]; then
    sources=/etc/apt/sources.list.d/coilvox-deb-src.sources
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] && [ "$file" != "$sources" ] || continue
            awk 'BEGIN { RS=""; ORS="\n\n" } /Types:[^\n]*deb/ && !/deb-src/ && !/disabled/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file"
        done
        if [ -f /etc/apt/sources.list ]; then
            grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | while read -r type uri suite components; do
                printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$components"
            done
        fi
    } > /tmp/coilvox-deb-src.sources
    "${as_root[@]}" cp /tmp/coilvox-deb-src.sources "$sources"
    "${as_root[@]}" apt-get update -qq
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# The newest source version that downloads (a security update's source may lag behind its binaries).
fetch_source() {
    local versions
    versions="$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV)"
    for version in $versions; do
        if apt-get source -qq --download-only "$1=$version" >/dev/null 2>&1; then
            dpkg-source -x "$(ls "$1"_*.dsc | head -n 1)" >/dev/null
            return 0
        fi
        rm -f "$1"_*
    done
    echo "windows-deps: could not fetch the source of $1" >&2
    return 1
}
fetch_source libpng1.6
fetch_source libjpeg-turbo

common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

png_src="$(find . -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
cmake -S "$png_src" -B png-build "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
      -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
cmake --build png-build --target install >/dev/null

jpeg_src="$(find . -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
cmake -S "$jpeg_src" -B jpeg-build "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
      -DWITH_SIMD=OFF -DWITH_JAVA=OFF >/dev/null
cmake --build jpeg-build --target install >/dev/null
# The framework reads the library's internal header and, on MinGW, names the boolean type outright.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
# (jconfig.h skips its typedef when windows.h came first, which leaves the framework's namespace
# without it).
sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
    "$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"
if grep -q '__RPCNDR_H__' "$prefix/include/jconfig.h"; then
    echo "windows-deps: jconfig.h still guards boolean" >&2
    exit 1
fi

cmake -S /usr/src/googletest -B gtest-build "${common[@]}" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build gtest-build --target install >/dev/null

echo "$key" > "$prefix/.built"
echo "$prefix"
