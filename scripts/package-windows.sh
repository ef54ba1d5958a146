#!/usr/bin/env bash
# Builds the Windows x64 downloads from the cross build's artefacts: dist/VantorraCoilvox-<version>-
# windows-x64-setup.exe, the installer (packaging/windows/installer.nsi), and dist/VantorraCoilvox-
# <version>-windows-x64.zip, the same files laid out for copying by hand. The VST3 bundle, the
# Standalone app, the renderer, the presets, the pages and the licence are staged as the zip lays them
# out, the binaries stripped and checked to import only Windows' own DLLs. Builds nothing: the cross
# build must be complete, presets and pages included. Needs Debian's nsis, zip and binutils-mingw-w64.
# Usage: scripts/package-windows.sh [BUILD_FOLDER]   (default: build-win)
set -euo pipefail
# A build folder given is relative to where the script was called from, the default to the repository.
build="${1:-$(dirname "$0")/../build-win}"
if [ ! -d "$build" ]; then
    echo "package-windows: no build folder $build" >&2
    exit 1
fi
build="$(cd "$build" && pwd)"
cd "$(dirname "$0")/.."

for tool in makensis zip x86_64-w64-mingw32-strip x86_64-w64-mingw32-objdump; do
    if ! command -v "$tool" >/dev/null; then
        echo "package-windows: $tool is missing (Debian packages nsis, zip, binutils-mingw-w64-x86-64)" >&2
        exit 1
    fi
done

version="$(sed -n 's/^project *( *VantorraCoilvox VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)"
if [ -z "$version" ]; then
    echo "package-windows: no version in CMakeLists.txt's project()" >&2
    exit 1
fi
artefacts="$build/VantorraCoilvox_artefacts/Release"
bundle="$artefacts/VST3/VantorraCoilvox.vst3"
sources=("$bundle/Contents/x86_64-win/VantorraCoilvox.vst3" "$artefacts/Standalone/VantorraCoilvox.exe"
         "$build/tools/render/coilvox-render.exe" "$build/help/manual.html" "$build/help/hints.html")
for bank in Factory Talents; do
    sources+=("$build/presets/$bank" "$build/presets/vst3/$bank")
done
for source in "${sources[@]}"; do
    if [ ! -e "$source" ]; then
        echo "package-windows: $source is missing; build the Windows cross build first" >&2
        exit 1
    fi
done

# Same times for the same sources, the changelog's date as in the Debian package: on the files and in
# the binaries' headers, which strip would otherwise set to the time it ran.
SOURCE_DATE_EPOCH="$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s)"
export SOURCE_DATE_EPOCH

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
program="$stage/VantorraCoilvox"
vst3_presets="$stage/VST3 Presets/Orvalen/VantorraCoilvox"
umask 022
mkdir -p "$stage/VST3" "$program/Presets" "$program/Documentation" "$vst3_presets"

cp -R "$bundle" "$stage/VST3/"
cp "$artefacts/Standalone/VantorraCoilvox.exe" "$build/tools/render/coilvox-render.exe" "$program/"
for bank in Factory Talents; do
    mkdir -p "$program/Presets/$bank" "$vst3_presets/$bank"
    cp "$build/presets/$bank/"*.preset "$program/Presets/$bank/"
    cp "$build/presets/vst3/$bank/"*.vstpreset "$vst3_presets/$bank/"
done
cp "$build/help/"*.html "$build/help/"*.png "$program/Documentation/"
crlf() { sed -e 's/\r$//' -e 's/$/\r/'; }
crlf < LICENSE > "$stage/LICENSE.txt"
crlf > "$stage/README.txt" <<EOF
Vantorra Coilvox $version for Windows x64, for installing by hand

VantorraCoilvox-$version-windows-x64-setup.exe does all of this for you. By hand, copy
  VST3\\VantorraCoilvox.vst3           into C:\\Program Files\\Common Files\\VST3
  VantorraCoilvox                     into C:\\Program Files\\Orvalen
                                      (the plug-in finds its presets and manual there)
  VST3 Presets\\Orvalen                into Documents\\VST3 Presets (make it if it is missing)

The Standalone app (VantorraCoilvox.exe) and the renderer (coilvox-render.exe) also run from
anywhere else, as long as the Presets and Documentation folders stay beside them.

Vantorra Coilvox is free software under the GNU General Public License, version 3: see LICENSE.txt.
EOF

binaries=("$stage/VST3/VantorraCoilvox.vst3/Contents/x86_64-win/VantorraCoilvox.vst3"
          "$program/VantorraCoilvox.exe" "$program/coilvox-render.exe")
# Only DLLs that every Windows has: a MinGW runtime DLL here (libstdc++, libwinpthread) would be missing
# on the user's machine.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|winmm|wininet|ws2_32|wsock32|dwmapi|uxtheme|rpcrt4|dxgi|msvcrt|api-ms-win-[a-z0-9-]+)\.dll$|^winspool\.drv$'
for binary in "${binaries[@]}"; do
    x86_64-w64-mingw32-strip --strip-unneeded "$binary"
    headers="$(x86_64-w64-mingw32-objdump -p "$binary")"
    imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers")"
    foreign="$(tr '[:upper:]' '[:lower:]' <<< "$imports" | { grep -Ev "$system_dlls" || true; } | paste -sd ' ')"
    if [ -n "$foreign" ]; then
        echo "package-windows: ${binary#"$stage/"} imports DLLs that Windows does not have: $foreign" >&2
        exit 1
    fi
    echo "${binary#"$stage/"} imports: $(paste -sd ' ' <<< "$imports")"
    # Hosts find the plug-in by this export: make sure stripping kept it.
    if [ "$binary" = "${binaries[0]}" ] && ! grep -q '[[:space:]]GetPluginFactory$' <<< "$headers"; then
        echo "package-windows: the VST3 module does not export GetPluginFactory" >&2
        exit 1
    fi
done

# The installer's file lists, one macro per destination: the uninstaller deletes exactly the files
# installed and then only the folders that are empty. (The VST3 bundle is removed whole.)
nsis_path() { # prefix, path below it with / between names: an NSIS string ($ doubled), \ for Windows
    local path="${2//\$/\$\$}"
    [ "$3" = windows ] && path="${path//\//\\}"
    printf '"%s%s"' "$1" "$path"
}
# shellcheck disable=SC2016 # ${TARGET} and ${STAGE} are NSIS's, not the shell's
write_lists() { # macro name suffix, folder below the stage, and "uninstall" for an uninstall list too
    local name="$1" root="$stage/$2" folder file
    {
        echo "!macro Install$name TARGET"
        while IFS= read -r -d '' folder; do
            echo "  SetOutPath $(nsis_path '${TARGET}' "${folder#"$root"}" windows)"
            while IFS= read -r -d '' file; do
                echo "  File $(nsis_path '${STAGE}/' "${file#"$stage/"}" posix)"
            done < <(find "$folder" -maxdepth 1 -type f -print0 | LC_ALL=C sort -z)
        done < <(find "$root" -type d -print0 | LC_ALL=C sort -z)
        echo "!macroend"
    } >> "$stage/install-files.nsh"
    [ "${3:-}" = uninstall ] || return 0
    {
        echo "!macro Uninstall$name TARGET"
        while IFS= read -r -d '' file; do
            echo "  Delete $(nsis_path '${TARGET}' "${file#"$root"}" windows)"
        done < <(find "$root" -type f -print0 | LC_ALL=C sort -z)
        # Deepest first, so that each folder is empty when its turn comes.
        while IFS= read -r -d '' folder; do
            echo "  RMDir $(nsis_path '${TARGET}' "${folder#"$root"}" windows)"
        done < <(find "$root" -mindepth 1 -depth -type d -print0)
        echo "!macroend"
    } >> "$stage/uninstall-files.nsh"
}

# Names Windows cannot store would fail only on the user's machine.
if find "$stage" -name '*[<>:"|?*\\]*' | grep -q .; then
    echo "package-windows: file names Windows cannot store:" >&2
    find "$stage" -name '*[<>:"|?*\\]*' >&2
    exit 1
fi
header="; Generated by scripts/package-windows.sh from the staging folder."
echo "$header" > "$stage/install-files.nsh"
echo "$header" > "$stage/uninstall-files.nsh"
write_lists ProgramFiles VantorraCoilvox uninstall
write_lists Vst3Bundle VST3/VantorraCoilvox.vst3
write_lists Vst3Presets "VST3 Presets/Orvalen/VantorraCoilvox" uninstall

find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p dist
dist="$PWD/dist"
setup="$dist/VantorraCoilvox-$version-windows-x64-setup.exe"
archive="$dist/VantorraCoilvox-$version-windows-x64.zip"
rm -f "$setup" "$archive"
makensis -V2 "-DVERSION=$version" "-DSTAGE=$stage" "-DOUTFILE=$setup" packaging/windows/installer.nsi
# Entries in a fixed order, so that the same files give the same archive.
(cd "$stage" && find LICENSE.txt README.txt VantorraCoilvox VST3 "VST3 Presets" | LC_ALL=C sort \
    | TZ=UTC zip -X -q -@ "$archive")

echo "$setup"
echo "$archive"
