#!/usr/bin/env bash
# Builds and runs the whole test suite: a check that our C++ sources are formatted as .clang-format
# says and that every command the scripts call comes from a package the install step installs
# (scripts/dependencies.txt, scripts/check-commands.sh), the normal build (with the host validation of the built bundles and the Debian package built
# from them, judged by lintian and used from a scratch root), the Windows x64 cross build tested
# under Wine (tests/windows/run.sh), then one clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/sanitizer-build.sh) that runs the same unit tests and a short
# smoke run of every libFuzzer target (scripts/fuzz.sh).
# Options: --no-sanitizers   skip the sanitizer build
#          --no-fuzz         skip the fuzz smoke run
#          --tsan            also build and run the concurrency tests under ThreadSanitizer
#          --no-windows      skip the Windows x64 cross build and its tests under Wine (tests/windows/run.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

sanitizers=1
fuzz=1
tsan=0
windows=1
for arg in "$@"; do
    case "$arg" in
        --no-sanitizers) sanitizers=0 ;;
        --no-fuzz) fuzz=0 ;;
        --tsan) tsan=1 ;;
        --no-windows) windows=0 ;;
        *) echo "usage: scripts/test.sh [--no-sanitizers] [--no-fuzz] [--tsan] [--no-windows]" >&2; exit 2 ;;
    esac
done

# Everything the whole run needs is installed, and every command it calls checked, before the first
# build: a missing package stops here, in seconds, with the command and the package named.
purposes=(build test fuzz package)
[ "$windows" = 1 ] && purposes+=(windows)
scripts/install-deps.sh "${purposes[@]}"
scripts/check-commands.sh

# Paths below the checkout reach the compiler cache as relative ones, so a fresh clone elsewhere
# reuses what an earlier build compiled; the debug builds (sanitizers, fuzzing) too, whose working
# folder the cache would otherwise hash in.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

# Editor tests need a display; use a virtual one when there is none.
run_ctest() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        ctest "$@"
    else
        xvfb-run -a -s "-screen 0 1920x1200x24" ctest "$@"
    fi
}

echo "== Formatting (clang-format; scripts/check-format.sh --fix formats)"
scripts/check-format.sh

echo "== Release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILVOX_BUILD_TESTS=ON -DCOILVOX_WERROR=ON
cmake --build build
rm -rf build/state-exchange
run_ctest --test-dir build --output-on-failure -j2 --timeout 900

if [ "$windows" = 1 ]; then
    echo "== Windows x64 cross build, tested under Wine"
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        tests/windows/run.sh
    else
        xvfb-run -a -s "-screen 0 1920x1200x24" tests/windows/run.sh
    fi
fi

if [ "$sanitizers" = 1 ] || [ "$fuzz" = 1 ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (unit tests and fuzz targets)"
    scripts/sanitizer-build.sh coilvox_unit_tests coilvox_fuzz_targets
fi

if [ "$sanitizers" = 1 ]; then
    echo "== Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
    # The long-silence cases only repeat, for minutes each under the sanitizers, code paths that the
    # short cases reach; the release build runs them.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest --test-dir build-asan --output-on-failure -j2 --timeout 1800 -L unit -E 'TransientAfterSilence'
fi

if [ "$fuzz" = 1 ]; then
    # A few thousand inputs per target from a fixed seed (the same inputs on every run, so CI does not
    # turn red at random): every input path and property is exercised; the long runs are in the README.
    FUZZ_FLAGS="-seed=1" scripts/fuzz.sh 2000
fi

if [ "$tsan" = 1 ]; then
    echo "== ThreadSanitizer build and concurrency tests"
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOILVOX_TSAN=ON
    cmake --build build-tsan --target coilvox_unit_tests
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        run_ctest --test-dir build-tsan --output-on-failure -j2 --timeout 1800 -L unit -R Concurrent
fi

echo "All tests passed."
