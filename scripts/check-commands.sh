#!/usr/bin/env bash
# Checks that every external command that our scripts, tests and build files call is listed in
# scripts/dependencies.txt with the Debian package that provides it, so that a command the install
# step would not bring fails here in a second, not half an hour into the test suite on a fresh machine.
# Reads shell scripts through shfmt's syntax tree (scripts/commands.jq); in CMake files the programs
# looked up by find_program, the first word after COMMAND and the texts given to sh -c.
# Usage: scripts/check-commands.sh [--table FILE] [FILE...]
#        (default: scripts/dependencies.txt and every shell script and CMake file of the checkout)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"

table="$here/dependencies.txt"
files=()
while [ $# -gt 0 ]; do
    case "$1" in
        --table) table="$2"; shift 2 ;;
        *) files+=("$1"); shift ;;
    esac
done
if [ ${#files[@]} -eq 0 ]; then
    cd "$root"
    mapfile -t files < <(find . -path './build*' -prune -o -path './.git' -prune -o -path './dist' -prune \
                              -o -type f \( -name '*.sh' -o -name CMakeLists.txt -o -name '*.cmake' -o -path './.ci/*' \) \
                              -print | sed 's|^\./||' | sort)
fi
for tool in shfmt jq; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "check-commands: $tool is missing (scripts/install-deps.sh test installs it)" >&2
        exit 1
    fi
done

listed=" $(awk '!/^[[:space:]]*#/ && NF > 2 { for (i = 3; i <= NF; i++) printf "%s ", $i }' "$table") "

# Commands of one shell text on standard input, as "LINE<TAB>NAME"; texts given to a shell are read
# in turn, with the line of the call that gives them.
# The script's own functions count in the texts it hands on (trap cleanup EXIT).
shell_commands() { # [functions of the enclosing script]
    local json line name text known="${1:-}"
    if ! json="$(shfmt --tojson 2>&1)"; then
        echo "0	!$json"
        return
    fi
    known+=" $(jq -r '[.. | objects | select(.Type == "FuncDecl") | .Name.Value] | join(" ")' <<< "$json")"
    while IFS=$'\t' read -r line name text; do
        if [ "$name" = @ ]; then
            # A part that was not plain text stands for a variable's value, never a command's name.
            text="${text//$'\002'/$'\n'}"
            printf '%s\n' "${text//$'\001'/\$_}" | shell_commands "$known" \
                | awk -F '\t' -v l="$line" '{ print l "\t" $2 }'
        else
            printf '%s\t%s\n' "$line" "$name"
        fi
    done < <(jq -r --arg known "$known" -f "$here/commands.jq" <<< "$json")
}

find_program_call='find_program[[:space:]]*\([[:space:]]*[^[:space:]]+[[:space:]]+([^[:space:])]+)'
shell_text_command='COMMAND[[:space:]]+(sh|bash)[[:space:]]+-c[[:space:]]+"(([^"\\]|\\.)*)"'
any_command='COMMAND[[:space:]]+([^[:space:])]+)'
cmake_commands() { # file
    local number text name script
    while IFS= read -r text; do
        number="${text%%:*}"
        text="${text#*:}"
        if [[ "$text" =~ $find_program_call ]]; then
            printf '%s\t%s\n' "$number" "${BASH_REMATCH[1]}"
        fi
        if [[ "$text" =~ $shell_text_command ]]; then
            printf '%s\t%s\n' "$number" "${BASH_REMATCH[1]}"
            script="${BASH_REMATCH[2]//\\\"/\"}"
            printf '%s\n' "$script" | shell_commands | awk -F '\t' -v l="$number" '{ print l "\t" $2 }'
        elif [[ "$text" =~ $any_command ]]; then
            name="${BASH_REMATCH[1]}"
            # Variables, paths and our own targets, which CMake resolves to what it built.
            case "$name" in \"* | \$* | */* | *::* | coilvox* | VantorraCoilvox*) ;;
                *) printf '%s\t%s\n' "$number" "$name" ;;
            esac
        fi
    done < <(grep -n -E 'find_program|COMMAND' "$1" | grep -v -E '^[0-9]+:\s*#')
}

failures=0
for file in "${files[@]}"; do
    case "$file" in
        *.cmake | */CMakeLists.txt | CMakeLists.txt) found="$(cmake_commands "$file")" ;;
        *) found="$(shell_commands < "$file")" ;;
    esac
    while IFS=$'\t' read -r line name; do
        [ -n "$name" ] || continue
        if [ "${name#!}" != "$name" ]; then
            echo "$file: shfmt cannot read it: ${name#!}" >&2
            failures=$((failures + 1))
        elif [[ "$name" == *'$'* ]]; then
            continue
        elif [[ "$listed" != *" $name "* ]]; then
            echo "$file:$line calls '$name', which $(basename "$table") does not list: add it with the Debian package" \
                 "that provides it (dpkg -S \"\$(command -v $name)\")" >&2
            failures=$((failures + 1))
        fi
    done <<< "$found"
done

# Each listed command that is installed must come from the package named for it (an install list
# that names the wrong package passes on a machine where the right one happens to be there).
declare -A listed_package candidates
commands=() paths=()
while read -r package command; do
    for dir in /usr/bin /usr/sbin /bin /sbin; do
        if [ -e "$dir/$command" ]; then
            [ -n "${listed_package[$command]:-}" ] || { commands+=("$command"); paths+=("$dir/$command"); }
            listed_package[$command]+=" $package"
            break
        fi
    done
done < <(awk '!/^[[:space:]]*#/ && NF > 2 { for (i = 3; i <= NF; i++) print $2, $i }' "$table")
if [ ${#commands[@]} -gt 0 ]; then
    # Where the command is a link (an alternative, /bin into /usr), its target's package counts too.
    mapfile -t targets < <(readlink -f "${paths[@]}")
    for i in "${!commands[@]}"; do
        candidates[${commands[$i]}]="${paths[$i]} /bin/${commands[$i]} ${targets[$i]}"
    done
    # One search of dpkg's file lists for all ("dpkg -S" matches every path against every file).
    declare -A owners
    while IFS= read -r entry; do
        list="${entry%%:/*}"
        list="${list##*/}"
        list="${list%.list}"
        path="/${entry#*:/}"
        owners[$path]+=" ${list%%:*}"
    done < <(printf '%s\n' "${candidates[@]}" | tr ' ' '\n' | sort -u \
             | grep -xF -f - /var/lib/dpkg/info/*.list)
    for command in "${commands[@]}"; do
        found=""
        for path in ${candidates[$command]}; do
            found+="${owners[$path]:-}"
        done
        for package in ${listed_package[$command]}; do
            if [[ " $found " != *" $package "* ]]; then
                found="$(tr ' ' '\n' <<< "$found" | sort -u | grep . | paste -sd ' ')"
                echo "$(basename "$table") lists '$command' under $package, but ${candidates[$command]%% *} comes from" \
                     "${found:-no package}" >&2
                failures=$((failures + 1))
            fi
        done
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "check-commands: $failures faults in $(basename "$table")" >&2
    exit 1
fi
echo "check-commands: every command that ${#files[@]} scripts and build files call is listed, with the package it comes from"
