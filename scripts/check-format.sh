#!/usr/bin/env bash
# Fails when a C++ source of ours differs from what clang-format makes of it (.clang-format at the
# root). With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run -Werror)
if [ "${1:-}" = "--fix" ]; then
    mode=(-i)
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- 'Source/*.cpp' 'Source/*.h' 'tests/*.cpp' 'tests/*.h' \
                                         'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')
else
    mapfile -t files < <(find Source tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi

clang-format "${mode[@]}" "${files[@]}"
