#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-in on this Debian machine and packs what a Windows user gets:
# dist/VantorraCoilvox-<version>-windows-x64-setup.exe (installer) and the same files as a .zip.
# Installs what is missing (MinGW-w64, Wine, NSIS), builds the static image and test libraries from
# Debian's sources once (scripts/windows-deps.sh), builds the Linux generators the cross build runs
# (in build/), then the VST3, the Standalone app, the renderer, the presets and the pages (in
# build-win/).
# Usage: scripts/build-windows.sh [--with-tests]   (--with-tests also builds what tests/windows/run.sh runs)
set -euo pipefail
cd "$(dirname "$0")/.."

tests=0
for arg in "$@"; do
    case "$arg" in
        --with-tests) tests=1 ;;
        *) echo "usage: scripts/build-windows.sh [--with-tests]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh build windows

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

deps="$(scripts/windows-deps.sh | tail -n 1)"

echo "== Linux generators (build/)"
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --target coilvox-imagepack coilvox-presetgen

echo "== Windows x64 cross build (build-win/)"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/WindowsToolchain.cmake" \
      -DCOILVOX_WINDOWS_DEPS="$deps" -DCOILVOX_HOST_TOOLS="$PWD/build" \
      -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
      -DCOILVOX_BUILD_TESTS=$([ "$tests" = 1 ] && echo ON || echo OFF) -DCOILVOX_WERROR=ON
targets=(VantorraCoilvox_VST3 VantorraCoilvox_Standalone coilvox-render coilvox_factory_presets coilvox_help_pages)
if [ "$tests" = 1 ]; then
    targets+=(coilvox_unit_tests coilvox_windows_host_tests)
fi
cmake --build build-win --target "${targets[@]}"

scripts/package-windows.sh build-win
