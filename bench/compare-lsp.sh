#!/usr/bin/env bash
# CPU of our LV2 build against LSP Impulse Reverb (a convolution reverb with a 7 s stereo response),
# both offline in the same lilv host over the same 60 s of stereo noise at 44.1 kHz, at each block
# size. The two alternate, ROUNDS times, and the table gives the medians; see bench/README.md.
#
#   bench/compare-lsp.sh [BUILD_FOLDER]        (default: build; ROUNDS=3, BLOCKS="64 512")
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
rounds="${ROUNDS:-3}"
blocks="${BLOCKS:-64 512}"

ours_uri="https://orvalen.example/plugins/vantorra-coilvox"
lsp_uri="http://lsp-plug.in/plugins/lv2/impulse_reverb_stereo"
# One convolver per channel of the stereo response: file 1 track 1 from left to left, track 2 from
# right to right, no dry signal.
lsp_settings=(--control csf0=1 --control cst0=0 --control cim0=-100 --control com0=-100
              --control csf1=1 --control cst1=1 --control cim1=100 --control com1=100 --control dry=0)

"$root/scripts/install-deps.sh" build bench

export CCACHE_BASEDIR="$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILVOX_BUILD_TESTS=ON -DCOILVOX_WERROR=ON \
          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCOILVOX_BUILD_BENCH=ON >/dev/null
elif ! grep -q '^COILVOX_BUILD_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -B "$build" -DCOILVOX_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target coilvox-lv2-cpu >/dev/null

tool="$build/bench/lv2cpu/coilvox-lv2-cpu"
data="$build/bench/lv2cpu/data"
mkdir -p "$data/home"
"$tool" generate "$data"

lsp_folder=""
for folder in /usr/lib/lv2 /usr/lib/x86_64-linux-gnu/lv2 /usr/local/lib/lv2; do
    if [ -d "$folder/lsp-plugins.lv2" ]; then
        lsp_folder="$folder"
        break
    fi
done
if [ -z "$lsp_folder" ]; then
    echo "compare-lsp: lsp-plugins-lv2 is not installed (scripts/install-deps.sh bench)" >&2
    exit 1
fi

# Only these two folders: no installed copy of ours can shadow the build. A private HOME keeps
# whatever the plug-ins write out of the user's.
export LV2_PATH="$build/VantorraCoilvox_artefacts/Release/LV2:$lsp_folder"
export HOME="$data/home"

# One timed run. A run that printed its figures and then died of a signal (while the plug-in unloads)
# is kept, with a warning; any other failure stops the comparison.
measure() {
    local line status=0
    line="$("$tool" run "$@")" || status=$?
    if [[ "$line" != *cpu_s=* ]] || { [ "$status" -ne 0 ] && [ "$status" -le 128 ]; }; then
        echo "compare-lsp: coilvox-lv2-cpu run $* failed (exit status $status)" >&2
        exit 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "compare-lsp: warning: exit status $status after the figures were printed (while unloading)" >&2
    fi
    echo "$line"
}
run_ours() { measure "$ours_uri" "$1" "$data/noise.wav"; }
run_lsp() {
    measure "$lsp_uri" "$1" "$data/noise.wav" "${lsp_settings[@]}" \
        --path "$lsp_uri/ports#ifn0=$data/ir.wav" --ready ifl0
}
cpu_of() { sed -n 's/.*cpu_s=\([0-9.]*\).*/\1/p' <<<"$1"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A ours_cpu lsp_cpu
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
    for block in $blocks; do
        line="$(run_ours "$block")"
        echo "round $round, block $block, ours: $line" >&2
        ours_cpu[$block]+="$(cpu_of "$line") "
        line="$(run_lsp "$block")"
        echo "round $round, block $block, LSP:  $line" >&2
        lsp_cpu[$block]+="$(cpu_of "$line") "
    done
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "CPU seconds (user + system, all threads) for 60 s of stereo noise at 44.1 kHz; medians of $rounds alternating rounds."
echo "$(nproc) × $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1); load average before $load_before, after $load_after."
echo
echo "| block | ours, s | LSP Impulse Reverb, s | ours / LSP | ours, each round | LSP, each round |"
echo "|---:|---:|---:|---:|---|---|"
for block in $blocks; do
    ours="$(median <<<"${ours_cpu[$block]}")"
    lsp="$(median <<<"${lsp_cpu[$block]}")"
    ratio="$(awk -v a="$ours" -v b="$lsp" 'BEGIN { printf "%.2f", a / b }')"
    echo "| $block | $ours | $lsp | $ratio | ${ours_cpu[$block]% } | ${lsp_cpu[$block]% } |"
done
