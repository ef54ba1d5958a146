#!/usr/bin/env bash
# Voluntary context switches (wake-ups) of every thread while 16 prepared processors sit idle for 10 s.
# Usage: bench/idle-wakeups.sh [instances] [seconds]   (builds into build-bench/ unless BUILD_DIR is set)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-bench}"
export CCACHE_BASEDIR="$PWD"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILVOX_BUILD_BENCH=ON \
        -DCOILVOX_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$build" --target coilvox_idle_wakeups >/dev/null
"$build/bench/coilvox_idle_wakeups" --instances "${1:-16}" --seconds "${2:-10}"
