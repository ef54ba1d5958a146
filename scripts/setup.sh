#!/usr/bin/env bash
# One command for a fresh Debian 12 machine: installs what is missing, builds the plug-in, installs for
# the current user the VST3 and LV2 bundles, the presets (for the preset bar, and for DAWs' own preset
# browsers as an LV2 preset bundle and VST3 preset files), the manual and the hints page, and runs it:
# the Standalone app when a display is present, otherwise a short test phrase rendered through the
# effect into a WAV file.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build

# A clone elsewhere reuses what another build of these sources compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILVOX_BUILD_TESTS=OFF
cmake --build build --target VantorraCoilvox_VST3 VantorraCoilvox_LV2 VantorraCoilvox_Standalone coilvox-render \
    coilvox_factory_presets coilvox_help_pages

# Factory and artist presets go into the settings folder; "User" and files the user changed stay as they are.
scripts/install-presets.sh build

# Plug-ins go to the folders of the user who asked, also when run through sudo.
user_home="$HOME"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user_home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
fi

artefacts=build/VantorraCoilvox_artefacts/Release
install_bundle() {
    local bundle="$1" folder="$2"
    mkdir -p "$folder"
    rm -rf "$folder/$(basename "$bundle")"
    cp -r "$bundle" "$folder/"
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        chown -R "$SUDO_USER": "$folder"
    fi
    echo "Installed $folder/$(basename "$bundle")"
}
install_bundle "$artefacts/VST3/VantorraCoilvox.vst3" "$user_home/.vst3"
install_bundle "$artefacts/LV2/VantorraCoilvox.lv2" "$user_home/.lv2"

# A packaged copy stays installed beside this one; say which of the two hosts will load.
if packaged="$(dpkg-query -W -f='${Status} ${Version}' vantorra-coilvox 2>/dev/null)" \
    && [ "${packaged#install ok installed}" != "$packaged" ]; then
    echo "Note: the vantorra-coilvox package (version ${packaged##* }) is installed too. LV2 hosts load the newer"
    echo "of the two copies (the one in ~/.lv2 at equal versions); VST3 hosts load the one in ~/.vst3."
fi

# The library in the DAW's own preset browser. These folders are ours alone, so they are replaced whole.
install_bundle build/presets/lv2/VantorraCoilvox-presets.lv2 "$user_home/.lv2"
vst3_presets="$user_home/.vst3/presets/Orvalen/VantorraCoilvox"
for bank in Factory Talents; do
    install_bundle "build/presets/vst3/$bank" "$vst3_presets"
done

# The manual and the hints page, opened by the editor's "Manual" and HINTS.
data_home="${XDG_DATA_HOME:-$user_home/.local/share}"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    data_home="$user_home/.local/share"
fi
help_folder="$data_home/VantorraCoilvox"
mkdir -p "$help_folder"
cp build/help/* "$help_folder/"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    chown -R "$SUDO_USER": "$data_home/VantorraCoilvox"
fi
echo "Installed the manual: $help_folder/manual.html (and hints.html beside it)"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "Starting the Standalone app ($artefacts/Standalone/VantorraCoilvox)"
    exec "$artefacts/Standalone/VantorraCoilvox"
fi

echo "No display: rendering the built-in test phrase through the effect at its default settings."
mkdir -p out
build/tools/render/coilvox-render --test-signal out/coilvox-demo.wav
