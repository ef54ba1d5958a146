#!/usr/bin/env bash
# Renders the built-in plucked phrase through each spring tank with the real processor, for
# listening: an OGG and a spectrogram (mono sum, up to 8 kHz) per tank in docs/tanks/.
#
# usage: render-demos.sh LABEL [path/to/coilvox-render]    e.g. render-demos.sh after
#
# The renderer plays the tanks embedded when it was built: build it before regenerating the
# recordings for "before" renders, after for "after" ones. Needs sox (with Ogg Vorbis).

set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
label="${1:?usage: render-demos.sh LABEL [path/to/coilvox-render]}"
renderer="${2:-$root/build/tools/render/coilvox-render}"
out="$root/docs/tanks"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$out"

# TANK is 1-based: 1 Accutronics, 2 Belton, 3 Coilvox. The tank in front: more reverb than the
# default, its natural decay, no cabinet to darken it.
tanks=(accutronics belton coilvox)
for i in 0 1 2; do
    name="${tanks[$i]}"
    "$renderer" --test-signal "$tmp/$name.wav" TANK=$((i + 1)) DRY_REV_SEND=60 DECAY=0 CAB=0 --tail 3 > /dev/null
    sox -V1 "$tmp/$name.wav" -C 3 "$out/$name-$label.ogg"
    sox -V1 "$tmp/$name.wav" -n remix - rate 16k spectrogram -x 600 -y 200 -z 90 \
        -t "${name^} tank, $label: plucked phrase, mono sum" -o "$out/$name-$label.png"
    echo "wrote $out/$name-$label.ogg and .png"
done
