#!/usr/bin/env bash
# The renderer's preset handling as a user meets it: listing, a preset by name with a value on top,
# a mistyped name, a value out of range. Usage: cli-test.sh RENDERER  (runs in a throw-away home)
set -uo pipefail
render="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
failures=0

expect() { # description, command output, pattern
    if grep -qF -- "$3" <<< "$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1: no \"$3\" in:"; echo "$2"
        failures=$((failures + 1))
    fi
}

listed="$("$render" --list-presets 2>&1)"
expect "--list-presets lists the factory presets" "$listed" "Factory/Dub Spring Throw"
expect "--list-presets lists the artist presets" "$listed" "Talents/Juno Vale Surf Twang"

out="$("$render" --test-signal "$work/a.wav" --preset "dub spring throw" DECAY=99 --tail 0.2 2>&1)"
status=$?
expect "a preset by name renders (status $status)" "$out$status" "wrote $work/a.wav"
expect "the preset is named" "$out" "preset \"Dub Spring Throw\""
expect "a value out of range is reported as clamped" "$out" "DECAY=99 is outside -10 to 10; clamped to 10"
expect "the preset's values are used" "$out" "PREDEL=200"
expect "a value given after the preset overrides it" "$out" "DECAY=10"

out="$("$render" --test-signal "$work/b.wav" --preset "Dub Sprin Throw" 2>&1)"
status=$?
expect "a mistyped name fails (status $status)" "$status" "2"
expect "a mistyped name gets close matches" "$out" "no preset named \"Dub Sprin Throw\" and no such file. Close matches: \"Dub Spring Throw\""
[ -e "$work/b.wav" ] && { echo "FAILED: a failed render wrote a file"; failures=$((failures + 1)); }

out="$("$render" --test-signal "$work/c.wav" --preset "$(dirname "$render")/../../presets/Talents/Juno Vale Surf Twang.preset" --tail 0.2 2>&1)"
expect "a preset by path renders" "$out" "preset \"Juno Vale Surf Twang\""
expect "an amplifier preset plays with the amplifier on" "$out" "AMP=1"

exit $((failures > 0))
