#!/usr/bin/env bash
# The Windows installer as a user meets it, in a fresh Wine prefix: a silent install puts every file
# of the zip in its place (same bytes) and nothing else in the install folder, with the Start-menu
# shortcuts and the uninstall registry entry; a second install over the first (an upgrade) keeps
# them and the user's own files; the silent uninstall, run as Windows runs it from the registry's
# QuietUninstallString, removes all it installed and leaves the user's own files (a preset in the
# settings folder, another among the VST3 presets). Also checks the zip's layout.
# Needs an X display: without DISPLAY, run it under xvfb-run -a. Wine's home and prefix are scratch
# folders, removed at the end.
# Usage: tests/windows/installer-test.sh SETUP_EXE ZIP
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -f "$2" ]; then
    echo "usage: $0 SETUP_EXE ZIP" >&2
    exit 2
fi
setup="$(realpath "$1")" archive="$(realpath "$2")"
version="$(basename "$setup" | sed -n 's/^VantorraCoilvox-\(.*\)-windows-x64-setup\.exe$/\1/p')"
if [ -z "$version" ]; then
    echo "$0: the setup's name does not say its version: $setup" >&2
    exit 2
fi

work="$(mktemp -d)"
# Wine links the prefix's Documents and Desktop to $HOME: a scratch home keeps the real one clean.
export XAUTHORITY="${XAUTHORITY:-${HOME:-}/.Xauthority}"
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko install dialogs, and no desktop menu entries for the shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

passed=0 failed=0
check() { # description, then the command; what it prints is shown only when it fails
    local description="$1" out
    shift
    if out="$("$@" 2>&1)"; then
        echo "ok: $description"
        passed=$((passed + 1))
    else
        echo "FAILED: $description"
        [ -z "$out" ] || head -n 20 <<< "$out" | sed 's/^/    /'
        failed=$((failed + 1))
    fi
}

# The zip: the top-level layout, the files that must be there, and Windows line ends on the texts.
zip_layout() {
    local status=0 listing top entry
    listing="$(unzip -Z1 "$archive")"
    top="$(cut -d/ -f1 <<< "$listing" | LC_ALL=C sort -u | tr '\n' '|')"
    [ "$top" = "LICENSE.txt|README.txt|VST3|VST3 Presets|VantorraCoilvox|" ] \
        || { echo "top level: $top"; status=1; }
    for entry in VST3/VantorraCoilvox.vst3/Contents/x86_64-win/VantorraCoilvox.vst3 \
                 VantorraCoilvox/VantorraCoilvox.exe VantorraCoilvox/coilvox-render.exe \
                 VantorraCoilvox/Documentation/manual.html VantorraCoilvox/Documentation/hints.html \
                 'VantorraCoilvox/Presets/Factory/*.preset' 'VantorraCoilvox/Presets/Talents/*.preset' \
                 'VST3 Presets/Orvalen/VantorraCoilvox/Factory/*.vstpreset' \
                 'VST3 Presets/Orvalen/VantorraCoilvox/Talents/*.vstpreset'; do
        grep -qx -- "$(sed 's/[.]/[.]/g; s/[*]/[^\/]*/' <<< "$entry")" <<< "$listing" \
            || { echo "missing: $entry"; status=1; }
    done
    for entry in LICENSE.txt README.txt; do
        [ "$(unzip -p "$archive" "$entry" | grep -cv $'\r$')" = 0 ] || { echo "$entry has lines without CR"; status=1; }
    done
    return $status
}
check "the zip holds the expected layout" zip_layout
unzip -q "$archive" -d "$work/zip"

check "a fresh Wine prefix starts" wineboot -i
wineserver -w
IFS='|' read -r profile appdata program_files common_files program_data \
    < <(wine cmd /c 'echo %USERPROFILE%^|%APPDATA%^|%ProgramW6432%^|%CommonProgramW6432%^|%ProgramData%' | tr -d '\r')
if [ -z "$program_data" ]; then
    echo "FAILED: Wine names no user or program folders"
    exit 1
fi
unix_path() { winepath -u "$1" | tr -d '\r'; }
install_dir="$(unix_path "$program_files\\Orvalen\\VantorraCoilvox")"
vendor_dir="$(unix_path "$program_files\\Orvalen")"
bundle="$(unix_path "$common_files\\VST3\\VantorraCoilvox.vst3")"
documents="$(unix_path "$profile\\Documents")"
vst3_presets="$documents/VST3 Presets/Orvalen/VantorraCoilvox"
start_menu="$(unix_path "$program_data\\Microsoft\\Windows\\Start Menu\\Programs\\Vantorra Coilvox")"
user_preset="$(unix_path "$appdata\\Application Support\\Orvalen\\VantorraCoilvox\\Presets\\Mine.preset")"
user_vstpreset="$vst3_presets/Mine.vstpreset"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VantorraCoilvox'

# Where each of the zip's folders is installed (README.txt only explains the zip).
installed_path() {
    case "$1" in
        VST3/*) echo "$(dirname "$bundle")/${1#VST3/}" ;;
        VantorraCoilvox/*) echo "$install_dir/${1#VantorraCoilvox/}" ;;
        "VST3 Presets/"*) echo "$documents/$1" ;;
        LICENSE.txt) echo "$install_dir/LICENSE.txt" ;;
    esac
}
zip_files() { (cd "$work/zip" && find . -type f ! -path ./README.txt | sed 's|^\./||' | LC_ALL=C sort); }

files_installed() {
    local status=0 file target
    while IFS= read -r file; do
        target="$(installed_path "$file")"
        cmp -s "$work/zip/$file" "$target" || { echo "missing or different: $target"; status=1; }
    done < <(zip_files)
    return $status
}
install_folder_exact() {
    diff <( (zip_files | sed -n 's|^VantorraCoilvox/||p'; echo LICENSE.txt; echo Uninstall.exe) | LC_ALL=C sort) \
         <(cd "$install_dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}
shortcuts() { # each shortcut names its target
    local status=0 name target
    for name in "Vantorra Coilvox:VantorraCoilvox.exe" "Vantorra Coilvox Manual:manual.html" \
                "Uninstall Vantorra Coilvox:Uninstall.exe"; do
        target="${name#*:}" name="${name%%:*}"
        strings -a "$start_menu/$name.lnk" 2>/dev/null | grep -x "$target" >/dev/null \
            || { echo "no shortcut $name.lnk to $target"; status=1; }
    done
    return $status
}
declare -A entry=()
read_uninstall_entry() {
    entry=()
    local name value
    while IFS=$'\t' read -r name value; do
        entry[$name]="$value"
    done < <(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' \
             | sed -n 's/^    \([A-Za-z]*\)    REG_[A-Z_]*    \(.*\)$/\1\t\2/p')
}
uninstall_entry() {
    read_uninstall_entry
    local status=0 name expected
    local windows_install_dir="$program_files\\Orvalen\\VantorraCoilvox"
    for expected in "DisplayName=Vantorra Coilvox" "DisplayVersion=$version" "Publisher=Orvalen" \
                    "InstallLocation=$windows_install_dir" "UninstallString=\"$windows_install_dir\\Uninstall.exe\"" \
                    "QuietUninstallString=\"$windows_install_dir\\Uninstall.exe\" /S" \
                    "DisplayIcon=$windows_install_dir\\VantorraCoilvox.exe,0" "NoModify=0x1" "NoRepair=0x1"; do
        name="${expected%%=*}"
        [ "${entry[$name]:-}" = "${expected#*=}" ] || { echo "$name is '${entry[$name]:-}'"; status=1; }
    done
    [ $((${entry[EstimatedSize]:-0})) -gt 0 ] || { echo "no EstimatedSize"; status=1; }
    return $status
}
user_files_kept() {
    local status=0 file
    for file in "$user_preset" "$user_vstpreset"; do
        [ "$(cat "$file" 2>/dev/null)" = "mine" ] || { echo "lost: $file"; status=1; }
    done
    return $status
}

check "the silent installer succeeds" wine "$setup" /S
wineserver -w
check "every file of the zip is installed in its place" files_installed
check "the install folder holds nothing else but LICENSE.txt and Uninstall.exe" install_folder_exact
check "the Start-menu shortcuts lead to the app, the manual and the uninstaller" shortcuts
check "the uninstall registry entry is complete" uninstall_entry

mkdir -p "$(dirname "$user_preset")" "$vst3_presets"
echo mine > "$user_preset"
echo mine > "$user_vstpreset"
check "installing again over the installation succeeds" wine "$setup" /S
wineserver -w
check "after installing again every file is in its place" files_installed
check "after installing again the install folder holds nothing else" install_folder_exact
check "installing again keeps the user's own presets" user_files_kept

read_uninstall_entry
quiet="${entry[QuietUninstallString]:-}"
uninstaller="$(sed -n 's/^"\([^"]*\)".*/\1/p' <<< "$quiet")"
read -ra arguments <<< "${quiet##*\"}"
# The uninstaller hands over to a copy of itself and returns at once: the wineserver waits for both.
check "the silent uninstaller succeeds" wine "$uninstaller" "${arguments[@]}"
wineserver -w

all_gone() {
    local status=0 path file
    for path in "$bundle" "$install_dir" "$vendor_dir" "$start_menu"; do
        [ ! -e "$path" ] || { echo "left: $path"; status=1; }
    done
    while IFS= read -r file; do
        path="$(installed_path "$file")"
        [ ! -e "$path" ] || { echo "left: $path"; status=1; }
    done < <(zip_files)
    if wine reg query "$uninstall_key" >/dev/null 2>&1; then
        echo "left: $uninstall_key"
        status=1
    fi
    return $status
}
only_user_vstpreset_left() {
    diff <(echo Mine.vstpreset) <(cd "$vst3_presets" && find . -mindepth 1 | sed 's|^\./||')
}
check "uninstalling removes everything installed" all_gone
check "uninstalling leaves only the user's file among the VST3 presets" only_user_vstpreset_left
check "uninstalling keeps the user's own presets" user_files_kept

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
