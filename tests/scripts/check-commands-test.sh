#!/usr/bin/env bash
# The install step's table of packages and commands (scripts/dependencies.txt) stays true: the
# checkout's scripts call only listed commands; a command that a script calls in any of the ways
# they call commands, and that the table leaves out, is named with its file and line; a command
# listed under a package that does not provide it is named with the package that does; and
# scripts/install-deps.sh stops on a listed command that is not there.
# Usage: tests/scripts/check-commands-test.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # description, wanted status (0 or 1), pattern the output must hold (or ""), command...
    local description="$1" wanted="$2" pattern="$3" out status
    shift 3
    out="$("$@" 2>&1)"
    status=$?
    if [ "$wanted" = 0 ] && [ "$status" != 0 ] || [ "$wanted" != 0 ] && [ "$status" = 0 ] \
        || { [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<< "$out"; }; then
        echo "FAILED: $description (status $status)"
        echo "$out" | tail -n 20
        failures=$((failures + 1))
    else
        echo "ok: $description"
    fi
}

expect "the checkout's scripts and build files call only listed commands" 0 "" \
    "$root/scripts/check-commands.sh"

# Every way the scripts run a command, each with a name no table lists.
cat > "$work/calls.sh" <<'SCRIPT'
#!/usr/bin/env bash
check() { local description="$1"; shift; "$@"; }
as_root=(sudo)
unlisted-plain --version | unlisted-piped
out="$(unlisted-substituted 2>&1)"
"${as_root[@]}" unlisted-after-prefix update
check "a description" unlisted-in-wrapper --flag
sh -c "unlisted-in-text -f '$out' | grep x"
trap 'unlisted-in-trap "$work"' EXIT
find . -exec unlisted-in-find {} +
xvfb-run -a -s "-screen 0 64x64x24" unlisted-under-xvfb
env A=1 B=2 unlisted-after-env
timeout 5 unlisted-after-timeout
if ! command -v unlisted-probed >/dev/null; then exit 1; fi
"$out" --not-a-command
local_function() { echo; }
local_function
SCRIPT
table="$root/scripts/dependencies.txt"
for name in plain:4 piped:4 substituted:5 after-prefix:6 in-wrapper:7 in-text:8 in-trap:9 in-find:10 \
            under-xvfb:11 after-env:12 after-timeout:13 probed:14; do
    expect "an unlisted command is named with its line: unlisted-${name%:*}" 1 \
        "calls.sh:${name#*:} calls 'unlisted-${name%:*}'" "$root/scripts/check-commands.sh" "$work/calls.sh"
done
expect "paths, variables and the script's own functions are not commands" 0 "" \
    sh -c "! '$root/scripts/check-commands.sh' '$work/calls.sh' 2>&1 | grep -E \"calls '(local_function|--not-a-command|echo|sudo)'\""

# CMake: programs looked up, commands run, and texts given to sh -c.
cat > "$work/CMakeLists.txt" <<'CMAKE'
find_program (TOOL unlisted-found)
add_test (NAME a COMMAND unlisted-run --flag)
add_test (NAME b COMMAND sh -c "out=$(\"$0\" x); echo \"$out\" | unlisted-cmake-text -q" "${TOOL}")
add_test (NAME c COMMAND "${CMAKE_COMMAND}" -P x.cmake)
CMAKE
for name in found:1 run:2 cmake-text:3; do
    expect "an unlisted command in CMake is named: unlisted-${name%:*}" 1 \
        "CMakeLists.txt:${name#*:} calls 'unlisted-${name%:*}'" "$root/scripts/check-commands.sh" "$work/CMakeLists.txt"
done

# A row removed from the table: the commands only it listed are named at once.
grep -v '^windows    x11-apps' "$table" > "$work/without-row.txt"
expect "a package's row removed from the table names its command" 1 \
    "standalone-screenshot.sh:[0-9]+ calls 'xwd'" \
    "$root/scripts/check-commands.sh" --table "$work/without-row.txt" "$root/tests/windows/standalone-screenshot.sh"

# A command listed under the wrong package (as xwd once was under x11-utils).
sed 's/^test       sox                         sox$/test       lilv-utils                  sox/' "$table" > "$work/wrong-package.txt"
printf 'sox -n out.wav trim 0 1\n' > "$work/sox.sh"
expect "a command listed under the wrong package is named with the package it comes from" 1 \
    "lists 'sox' under lilv-utils, but /usr/bin/sox comes from sox$" \
    "$root/scripts/check-commands.sh" --table "$work/wrong-package.txt" "$work/sox.sh"

# install-deps stops when a listed command is missing once its package is installed.
mkdir -p "$work/scripts"
cp "$root/scripts/install-deps.sh" "$work/scripts/"
printf 'build coreutils ls no-such-command-anywhere\n' > "$work/scripts/dependencies.txt"
expect "install-deps names a listed command that is missing, with its package" 1 \
    "'no-such-command-anywhere' is missing although coreutils is installed" "$work/scripts/install-deps.sh" build
expect "install-deps refuses a purpose the table does not have" 1 "unknown purpose 'nothing'" \
    "$work/scripts/install-deps.sh" nothing

exit $((failures > 0))
