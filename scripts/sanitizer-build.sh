#!/usr/bin/env bash
# Configures and builds the sanitizer build in build-asan: clang 14 with AddressSanitizer and
# UndefinedBehaviorSanitizer, holding both the in-process unit tests and the libFuzzer targets, so
# that the framework and our sources are compiled once for both (scripts/test.sh, scripts/fuzz.sh).
# Usage: scripts/sanitizer-build.sh TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build test fuzz

# As in scripts/test.sh: a clone elsewhere reuses the compiler cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

# A folder configured by another compiler (an older checkout built it with the default one) cannot
# switch in place.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$' build-asan/CMakeCache.txt; then
    rm -rf build-asan
fi
# With a release build at hand (scripts/test.sh builds it first), its picture packer packs the pictures
# here too, which spares an instrumented framework build for a generator; brought up to date first.
host_tools=""
if [ -f build/CMakeCache.txt ] && grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' build/CMakeCache.txt; then
    cmake --build build --target coilvox-imagepack
    host_tools="$PWD/build"
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCOILVOX_FUZZ=ON -DCOILVOX_BUILD_TESTS=ON -DCOILVOX_WERROR=OFF -DCOILVOX_HOST_TOOLS="$host_tools" >/dev/null
cmake --build build-asan --target "$@"
