#!/usr/bin/env bash
# Runs the README's two commands as a new user meets them: in a minimal Debian 12 root made with
# mmdebstrap (the essential packages and apt, nothing else), from a fresh clone of this checkout's
# HEAD, scripts/setup.sh and then scripts/test.sh, as root. Any package the scripts forget to
# install fails here as it would on a new machine. Needs root (mmdebstrap, mount, chroot).
# Options: --share-cache  keep the root's compiled objects in this machine's compiler cache, so that
#                         the next fresh root builds warm (only what is installed is fresh)
#          --keep         leave the root in place afterwards (it is reused with --reuse)
#          --reuse        run in the root left by --keep instead of making a new one
#          --setup-only   stop after scripts/setup.sh
#          --install-only only install what the whole test run needs and check every command the
#                         scripts call (minutes, no build)
# Usage: scripts/fresh-machine-check.sh [options] [ROOT]   (default ROOT: /tmp/coilvox-fresh-root)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"

share_cache=0
keep=0
reuse=0
setup_only=0
install_only=0
root=/tmp/coilvox-fresh-root
for arg in "$@"; do
    case "$arg" in
        --share-cache) share_cache=1 ;;
        --keep) keep=1 ;;
        --reuse) reuse=1 ;;
        --setup-only) setup_only=1 ;;
        --install-only) install_only=1 ;;
        -*) echo "usage: scripts/fresh-machine-check.sh [--share-cache] [--keep] [--reuse] [--setup-only] [--install-only] [ROOT]" >&2
            exit 2 ;;
        *) root="$arg" ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine-check: needs root (mmdebstrap, mount and chroot)" >&2
    exit 1
fi

scripts/install-deps.sh fresh

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    # Never delete through a mount that is still there (the host's /dev or compiler cache).
    if grep -q " $root/" /proc/mounts; then
        echo "fresh-machine-check: something is still mounted below $root; it is left in place" >&2
    elif [ "$keep" = 0 ]; then
        rm -rf "$root"
    fi
}
trap cleanup EXIT

if [ "$reuse" = 0 ] || [ ! -x "$root/usr/bin/apt-get" ]; then
    rm -rf "$root"
    echo "== A minimal Debian 12 root in $root"
    mmdebstrap --variant=apt --include=ca-certificates bookworm "$root" \
        "deb http://deb.debian.org/debian bookworm main" \
        "deb http://deb.debian.org/debian bookworm-updates main" \
        "deb http://deb.debian.org/debian-security bookworm-security main"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== A fresh clone of $(git rev-parse --short HEAD)"
rm -rf "$root/root/coilvox"
git clone -q "$source_dir" "$root/root/coilvox"

bind() { # host path, path in the root
    mkdir -p "$root$2"
    mount --bind "$1" "$root$2"
    mounted+=("$root$2")
}
bind /proc /proc
bind /sys /sys
bind /dev /dev
bind /dev/pts /dev/pts
mkdir -p "$root/dev/shm"
mount -t tmpfs tmpfs "$root/dev/shm"
mounted+=("$root/dev/shm")
if [ "$share_cache" = 1 ]; then
    cache="$(ccache -k cache_dir)"
    bind "$cache" /root/.cache/ccache
fi

commands="cd /root/coilvox && scripts/setup.sh"
if [ "$install_only" = 1 ]; then
    commands="cd /root/coilvox && scripts/install-deps.sh build test fuzz package windows && scripts/check-commands.sh"
elif [ "$setup_only" = 0 ]; then
    commands+=" && scripts/test.sh"
fi
echo "== In the fresh root: $commands"
start=$(date +%s)
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb)
if [ "$share_cache" = 1 ]; then
    # Each root installs its own copy of the compiler, whose time stamp the cache would otherwise
    # compare: by content, the next fresh root reuses what this one compiled.
    environment+=(CCACHE_COMPILERCHECK=content)
fi
chroot "$root" /usr/bin/env -i "${environment[@]}" /bin/bash -c "$commands"
echo "fresh-machine-check: passed in $(( $(date +%s) - start )) s"
