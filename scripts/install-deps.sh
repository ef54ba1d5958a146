#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purposes, as scripts/dependencies.txt
# lists them, and then checks that every command listed for those purposes is there; a missing one
# stops here with the command and its package named, not later in a build or a test.
# Usage: scripts/install-deps.sh build [test] [fuzz] [bench] [package] [windows]
set -euo pipefail
table="$(cd "$(dirname "$0")" && pwd)/dependencies.txt"

# Rows of the table for the given purposes (and the base system's), as "package command...".
rows_for() {
    awk -v purposes=" base $* " '!/^[[:space:]]*#/ && NF >= 2 && index(purposes, " " $1 " ") {
        printf "%s", $2; for (i = 3; i <= NF; i++) printf " %s", $i; print "" }' "$table"
}

for purpose in "$@"; do
    if ! awk -v p="$purpose" '!/^[[:space:]]*#/ && $1 == p { found = 1 } END { exit !found }' "$table"; then
        echo "install-deps: unknown purpose '$purpose'" >&2
        exit 2
    fi
done

wanted=()
while read -r package _; do
    wanted+=("$package")
done < <(rows_for "$@")

# One query for all. It fails when dpkg knows one of them not at all, as on a fresh machine, and
# still lists the rest; the unknown ones are missing too.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true; } \
              | awk '/ install ok installed$/ { printf "%s ", $1 }') "
missing=()
for p in "${wanted[@]}"; do
    if [[ "$installed" != *" $p "* ]]; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi

    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

absent=0
while read -r package commands; do
    for command in $commands; do
        if ! command -v "$command" >/dev/null 2>&1; then
            echo "install-deps: the command '$command' is missing although $package is installed:" \
                 "scripts/dependencies.txt names the wrong package for it" >&2
            absent=$((absent + 1))
        fi
    done
done < <(rows_for "$@")
if [ "$absent" -gt 0 ]; then
    exit 1
fi
