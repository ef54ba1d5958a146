#!/usr/bin/env bash
# Runs the processor benchmarks of this checkout beside those of an earlier commit, interleaved, so that
# both see the same load. Usage: bench/compare-with-commit.sh [commit] [benchmark filter] [rounds]
# The default commit is the last one before the engine's speed work.
set -euo pipefail
cd "$(dirname "$0")/.."

commit="${1:-ed688e1}"
filter="${2:-Processor_(Defaults|AmpTremoloCabinet|Minute/block:(64|512)/silent:0)}"
rounds="${3:-2}"
export CCACHE_BASEDIR="$PWD"

configure() {
    cmake -S "$1" -B "$1/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILVOX_BUILD_BENCH=ON \
        -DCOILVOX_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build "$1/build-bench" --target coilvox_bench
}

earlier="$PWD/build-bench/earlier-$commit"
if [ ! -d "$earlier/src" ]; then
    rm -rf "$earlier"
    mkdir -p "$earlier"
    git worktree add --detach "$earlier/src" "$commit" >/dev/null
fi
configure "$earlier/src"
configure "$PWD"

for round in $(seq "$rounds"); do
    for side in earlier now; do
        binary="$PWD/build-bench/bench/coilvox_bench"
        [ "$side" = earlier ] && binary="$earlier/src/build-bench/bench/coilvox_bench"
        echo "== $side (round $round)"
        "$binary" --benchmark_filter="$filter" 2>/dev/null | grep -E '^(Processor|Stage)' |
            sed -E 's/ +/ /g' | grep -oE '^[^ ]+|[0-9.]+ ms|mean_us=[0-9.]+[a-z]*|p999_us=[0-9.]+[a-z]*' | paste -sd' ' |
            sed -E 's/ (Processor|Stage)/\n\1/g'
    done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
