#!/usr/bin/env bash
# The Windows leg of the test suite: builds the Windows deliverables and test programs
# (scripts/build-windows.sh --with-tests), then, under Wine in a fresh prefix whose user folder has
# letters outside ASCII: runs the cross-built suites; installs with the installer silently and has
# a cross-built host load the installed VST3, render the reference signals and restore the session
# the Linux build saved; has the Linux build restore the Windows session; captures the installed
# Standalone app's window; and checks install and uninstall in a prefix of their own
# (tests/windows/installer-test.sh).
# Needs a display (the caller wraps it in xvfb-run) and the Linux build's host tests run first in
# build/, which leave the Linux session in build/state-exchange.
# Usage: tests/windows/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"

scripts/build-windows.sh --with-tests

version="$(sed -n 's/^project (VantorraCoilvox VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
setup="dist/VantorraCoilvox-$version-windows-x64-setup.exe"
zip="dist/VantorraCoilvox-$version-windows-x64.zip"

export WINEDEBUG=-all
# No Mono or Gecko install dialogs, and no desktop menu entries for the installer's shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine links the prefix's Documents and Desktop to $HOME, where the installer puts the VST3 presets:
# a scratch home keeps the real one clean.
export XAUTHORITY="${XAUTHORITY:-${HOME:-}/.Xauthority}"
export HOME="$root/build-win/wine-home"
rm -rf "$HOME"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

fresh_prefix() {
    export WINEPREFIX="$1"
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
}

# Windows programs read the source tree (presets, reference renders) through Wine's Z: drive.
COILVOX_SOURCE_DIR="Z:${root//\//\\}"
export COILVOX_SOURCE_DIR

echo "== Windows suites under Wine"
# GoogleTest's death tests write their temporary files through the ANSI calls, which cannot name a
# folder outside the code page; the suites run under a plain user name (their saves under a user
# folder outside ASCII are a case of their own).
fresh_prefix "$root/build-win/wine-suites"
ctest --test-dir build-win -L windows --output-on-failure --timeout 900 -j2

plain_user="${USER:-$(id -un)}"
# Wine names the user's folder after USER: C:\users\Jürgen-Пётр, with settings and presets below it.
export USER="Jürgen-Пётр"
fresh_prefix "$root/build-win/wine-prefix"

echo "== Installed plug-in: reference renders and the Linux session"
wine "$setup" /S
wineserver -w
exchange="$root/build/state-exchange"
if [ ! -f "$exchange/linux.state" ]; then
    echo "no Linux session in $exchange: run the Linux build's host tests first" >&2
    exit 1
fi
rm -f "$exchange"/windows.*  "$exchange"/windows-*
COILVOX_VST3_BUNDLE='C:\Program Files\Common Files\VST3\VantorraCoilvox.vst3\Contents\x86_64-win\VantorraCoilvox.vst3' \
COILVOX_STATE_EXCHANGE="$(winepath -w "$exchange")" COILVOX_REQUIRE_OTHER_PLATFORM=1 \
    wine build-win/tests/coilvox_windows_host_tests.exe --gtest_color=no
wineserver -w

echo "== The Linux build restores the Windows session"
COILVOX_STATE_EXCHANGE="$exchange" COILVOX_REQUIRE_OTHER_PLATFORM=1 COILVOX_SOURCE_DIR="$root" \
    build/tests/coilvox_hosting_tests --gtest_filter='HostedStateAcrossPlatforms.Restores*' --gtest_color=no

echo "== The installed Standalone app's window"
tests/windows/standalone-screenshot.sh 'C:\Program Files\Orvalen\VantorraCoilvox\VantorraCoilvox.exe' \
    build-win/windows-standalone.png
wineserver -k || true
wineserver -w

echo "== Installer and uninstaller in a fresh prefix"
# It finds the user's folders through Wine's console, whose code page cannot show every name.
USER="$plain_user" tests/windows/installer-test.sh "$setup" "$zip"

echo "Windows tests passed."
