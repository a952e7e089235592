#!/usr/bin/env bash
# Runs a command on an X desktop: the current one when DISPLAY works, otherwise a
# private Xvfb with openbox (window manager) and trayer (tray host), stopped afterwards.
# VL_DESKTOP_MONITORS="1920x1080+0+0 1280x800+1920+0" splits the private desktop into RandR
# monitors named VL1, VL2, ... (the server's screen spans them all; VL1 holds its output).
set -euo pipefail
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

workdir="$(mktemp -d)"
pids=()
cleanup() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

monitors=()
size="1920x1080"
if [[ -n "${VL_DESKTOP_MONITORS:-}" ]]; then
    read -r -a monitors <<<"$VL_DESKTOP_MONITORS"
    right=0 bottom=0
    for m in "${monitors[@]}"; do
        [[ "$m" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] ||
            { echo "VL_DESKTOP_MONITORS: '$m' is not WxH+X+Y" >&2; exit 2; }
        right=$(( BASH_REMATCH[1] + BASH_REMATCH[3] > right ? BASH_REMATCH[1] + BASH_REMATCH[3] : right ))
        bottom=$(( BASH_REMATCH[2] + BASH_REMATCH[4] > bottom ? BASH_REMATCH[2] + BASH_REMATCH[4] : bottom ))
    done
    size="${right}x${bottom}"
fi

exec 3> "$workdir/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s "$workdir/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$workdir/display")"

# The monitors are set before the window manager starts. The server can drop the first RandR
# requests right after it starts: they are made again until the server lists them all.
if ((${#monitors[@]})); then
    for _ in $(seq 50); do
        for i in "${!monitors[@]}"; do
            [[ "${monitors[i]}" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
            geometry="${BASH_REMATCH[1]}/$(( BASH_REMATCH[1] * 254 / 960 ))x${BASH_REMATCH[2]}/$(( BASH_REMATCH[2] * 254 / 960 ))+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}"
            xrandr --setmonitor "VL$((i + 1))" "$geometry" "$( ((i == 0)) && echo screen || echo none)" >/dev/null 2>&1 || true
        done
        [[ "$(xrandr --listmonitors 2>/dev/null | grep -c ' VL[0-9]')" == "${#monitors[@]}" ]] && break
        sleep 0.1
    done
    [[ "$(xrandr --listmonitors 2>/dev/null | grep -c ' VL[0-9]')" == "${#monitors[@]}" ]] ||
        { echo "the test desktop did not take the monitors $VL_DESKTOP_MONITORS" >&2; exit 1; }
fi

# VL_DESKTOP_DPI=192 makes it a 2x desktop (144: 1.5x) as a user's Xft.dpi resource does: Qt
# scales every program started on it, the tests and the app alike. Set before the window manager
# starts, as a session would. (xrdb -merge writes the same root property.)
if [[ -n "${VL_DESKTOP_DPI:-}" ]]; then
    [[ "$VL_DESKTOP_DPI" =~ ^[0-9]+$ ]] || { echo "VL_DESKTOP_DPI must be a number" >&2; exit 2; }
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$VL_DESKTOP_DPI")"
fi

# A session bus keeps Qt and openbox quiet; optional.
if command -v dbus-launch >/dev/null; then
    eval "$(dbus-launch --sh-syntax)"
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && pids+=("$DBUS_SESSION_BUS_PID")
fi

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

trayer --edge top --align right --widthtype request --height 24 --transparent false >"$workdir/trayer.log" 2>&1 &
pids+=($!)
sleep 0.3 # the tray host claims its selection right after start

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$workdir}"

# A keyring on the session bus, unlocked, with its data in the private folder (the proxy
# password tests store, read and delete a real item there).
if [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v gnome-keyring-daemon >/dev/null; then
    mkdir -p -m 700 "$workdir/keyring-data"
    printf 'vantaloop-tests' | XDG_DATA_HOME="$workdir/keyring-data" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$workdir/keyring.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
        sleep 0.05
    done
    export VL_TEST_KEYRING=1
fi
echo "desktop: DISPLAY=$DISPLAY (Xvfb + openbox + trayer${VL_DESKTOP_DPI:+, Xft.dpi $VL_DESKTOP_DPI}${VL_DESKTOP_MONITORS:+, monitors $VL_DESKTOP_MONITORS})"
"$@"
