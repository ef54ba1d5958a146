#!/usr/bin/env bash
# Starts the Windows Standalone app under Wine, waits for its window, captures it as a PNG and checks
# that it shows the editor at its first size (at least 945 pixels wide) with a drawn picture, not an
# empty frame. Needs an X display (xvfb-run -a -s "-screen 0 1920x1200x24").
# Usage: tests/windows/standalone-screenshot.sh <Windows path of VantorraCoilvox.exe> <out.png>
set -euo pipefail
exe="$1"
out="$2"

wine "$exe" >/dev/null 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

find_window() {
    xwininfo -root -tree 2>/dev/null | awk '/ "VantorraCoilvox": / { print $1; exit }'
}

window=""
for _ in $(seq 1 120); do
    window="$(find_window)"
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -z "$window" ]; then
    echo "standalone: no window appeared" >&2
    exit 1
fi
# Pictures are unpacked and the first frames painted after the window appears; Wine may replace the
# X window meanwhile, so it is looked up again.
sleep 6
window="$(find_window)"
if [ -z "$window" ] || ! kill -0 "$app" 2>/dev/null; then
    echo "standalone: the window went away" >&2
    exit 1
fi
geometry="$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                           /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')"
xwd -root -silent | convert xwd:- -crop "$geometry" +repage "$out"
read -r width height deviation < <(convert "$out" -format '%w %h %[fx:standard_deviation]\n' info:)
echo "standalone: window $window captured as $out (${width}x${height}, deviation $deviation)"
if [ "$width" -lt 945 ] || [ "$height" -lt 300 ]; then
    echo "standalone: the window is smaller than the editor" >&2
    exit 1
fi
if awk -v d="$deviation" 'BEGIN { exit !(d < 0.05) }'; then
    echo "standalone: the window looks empty" >&2
    exit 1
fi
