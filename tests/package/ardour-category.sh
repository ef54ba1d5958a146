#!/usr/bin/env bash
# Ardour, as a DAW that groups LV2 plug-ins by their class, files the built bundle under reverbs.
# Usage: tests/package/ardour-category.sh LV2_FOLDER URI
set -euo pipefail
folder=$(cd "$1" && pwd)
uri="$2"

if ! command -v ardour7-lua >/dev/null 2>&1; then
    echo "ardour7-lua is missing: scripts/install-deps.sh test installs Debian's ardour" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A fresh configuration, the bundle under test and the LV2 core data that defines the classes; no
# AVX-512 routines (Ardour 7.3's corrupt memory at exit on these CPUs).
output=$(HOME="$work/home" ARDOUR_FPU_FLAGS=95 LV2_PATH="$folder:/usr/lib/lv2" \
    ardour7-lua "$(dirname "$0")/ardour-category.lua" "$work/session" "$uri" 2>&1 || true)

echo "$output" | grep "^category:" || true
if echo "$output" | grep -q "^category: Reverb Plugin$"; then
    echo "Ardour lists the plug-in among reverbs"
else
    echo "Ardour does not list the plug-in among reverbs" >&2
    exit 1
fi
