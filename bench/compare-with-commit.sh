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

results="$(mktemp)"
trap 'rm -f "$results"' EXIT

for round in $(seq "$rounds"); do
    for side in earlier now; do
        binary="$PWD/build-bench/bench/coilvox_bench"
        [ "$side" = earlier ] && binary="$earlier/src/build-bench/bench/coilvox_bench"
        echo "== $side (round $round)"
        "$binary" --benchmark_filter="$filter" 2>/dev/null | grep -E '^(Processor|Stage)' |
            sed -E 's/ +/ /g' | grep -oE '^[^ ]+|[0-9.]+ ms|mean_us=[0-9.]+[a-z]*|p999_us=[0-9.]+[a-z]*' | paste -sd' ' |
            sed -E 's/ (Processor|Stage)/\n\1/g' | tee >(sed "s/^/$side /" >>"$results")
    done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# Median over the rounds of each side's CPU time per case (the second "ms" figure: the process's CPU
# time for the case, which the scheduler's interruptions disturb far less than wall time).
sleep 0.2 # the tee's process substitution may still be writing
echo
echo "| case | $commit, CPU ms (median) | now, CPU ms (median) | speed-up | rounds |"
echo "|---|---:|---:|---:|---:|"
awk '{ sub(/\/iterations:1\/(real|manual)_time$/, "", $2); key = $2; cpu = $5;
       values[key, $1] = values[key, $1] " " cpu; keys[key] = 1 }
     function median(list,   n, v, i, j, t) {
         n = split(list, v, " ");
         for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
         return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }
     END { for (k in keys) { e = median(values[k, "earlier"]); n = median(values[k, "now"]);
           rounds = split(values[k, "now"], tmp, " ");
           printf "| %s | %.1f | %.1f | %.2f | %d |\n", k, e, n, e / n, rounds } }' "$results" | sort
