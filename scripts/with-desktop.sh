#!/usr/bin/env bash
# Runs a command on an X desktop: the current one when DISPLAY works, otherwise a
# private Xvfb with openbox (window manager) and trayer (tray host), stopped afterwards.
#   VL_DESKTOP_DPI=192             a 2x desktop (144: 1.5x)
#   VL_DESKTOP_MONITORS=LAYOUT     two RandR monitors on the one Xvfb screen (default: one):
#     side      LEFT 1920x1080 and RIGHT 1920x1080 to its right
#     unequal   LEFT 1920x1080 and RIGHT 1280x720 to its right, tops aligned
#     stacked   TOP 1920x1080 and BOTTOM 1920x1080 below it
#   Tests remove and add monitors as a user's display settings would: xrandr --delmonitor RIGHT,
#   xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none.
set -euo pipefail
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

# Each layout: the Xvfb screen, then one xrandr --setmonitor argument list per monitor. The first
# monitor takes the server's own output ("screen"), or Xvfb's whole-screen monitor stays as a third.
monitors=()
case "${VL_DESKTOP_MONITORS:-}" in
    "") xvfb_screen=1920x1080 ;;
    side)
        xvfb_screen=3840x1080
        monitors=("LEFT 1920/508x1080/286+0+0 screen" "RIGHT 1920/508x1080/286+1920+0 none") ;;
    unequal)
        xvfb_screen=3200x1080
        monitors=("LEFT 1920/508x1080/286+0+0 screen" "RIGHT 1280/339x720/191+1920+0 none") ;;
    stacked)
        xvfb_screen=1920x2160
        monitors=("TOP 1920/508x1080/286+0+0 screen" "BOTTOM 1920/508x1080/286+0+1080 none") ;;
    *) echo "VL_DESKTOP_MONITORS is side, unequal or stacked" >&2; exit 2 ;;
esac

workdir="$(mktemp -d)"
pids=()
cleanup() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

exec 3> "$workdir/display"
Xvfb -displayfd 3 -screen 0 "${xvfb_screen}x24" -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s "$workdir/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$workdir/display")"

# The monitors, before any client sees the screen. The server can drop a call made right after it
# starts: each is made until the list shows it.
for monitor in "${monitors[@]}"; do
    read -r name _ <<<"$monitor"
    for _ in $(seq 100); do
        xrandr --listmonitors 2>/dev/null | grep -q " $name " && break
        # shellcheck disable=SC2086 # the layout's words are xrandr's arguments
        xrandr --setmonitor $monitor >/dev/null 2>&1 || true
        sleep 0.05
    done
    xrandr --listmonitors | grep -q " $name " || { echo "monitor $name could not be set" >&2; exit 1; }
done
if (( ${#monitors[@]} > 0 )) && [[ "$(xrandr --listmonitors | head -n1)" != "Monitors: ${#monitors[@]}" ]]; then
    echo "the desktop's monitors are not the layout's:" >&2
    xrandr --listmonitors >&2
    exit 1
fi

# VL_DESKTOP_DPI=192 makes it a 2x desktop (144: 1.5x) as a user's Xft.dpi resource does: Qt
# scales every program started on it, the tests and the app alike. Set before the window manager
# starts, as a session would. (xrdb -merge writes the same root property.)
if [[ -n "${VL_DESKTOP_DPI:-}" ]]; then
    [[ "$VL_DESKTOP_DPI" =~ ^[0-9]+$ ]] || { echo "VL_DESKTOP_DPI must be a number" >&2; exit 2; }
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$VL_DESKTOP_DPI")"
fi

# Before the bus starts, so that what the bus starts on demand sees it too.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$workdir}"

# The keyring the bus starts on demand is the tests' own: unlocked, with its data in the private
# folder (the proxy password tests store, read and delete a real item there). The system's one
# would start locked and never answer, also when it is started again after a daemon has gone.
keyring_services=
if command -v gnome-keyring-daemon >/dev/null; then
    mkdir -p -m 700 "$workdir/keyring-data" "$workdir/bus-services/dbus-1/services"
    {
        echo '#!/bin/sh'
        printf "printf 'vantaloop-tests' | XDG_DATA_HOME='%s' exec gnome-keyring-daemon" "$workdir/keyring-data"
        printf " --foreground --unlock --components=secrets >>'%s' 2>&1\n" "$workdir/keyring.log"
    } >"$workdir/keyring-start"
    chmod +x "$workdir/keyring-start"
    printf '[D-BUS Service]\nName=org.freedesktop.secrets\nExec=%s\n' "$workdir/keyring-start" \
        >"$workdir/bus-services/dbus-1/services/org.freedesktop.secrets.service"
    keyring_services="$workdir/bus-services"
fi

# A session bus keeps Qt and openbox quiet; optional. It looks for the services it starts in the
# folder above first.
if command -v dbus-launch >/dev/null; then
    bus_data_dirs="${keyring_services:+$keyring_services:}${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
    eval "$(XDG_DATA_DIRS="$bus_data_dirs" dbus-launch --sh-syntax)"
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && pids+=("$DBUS_SESSION_BUS_PID")
fi

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

trayer --edge top --align right --widthtype request --height 24 --transparent false >"$workdir/trayer.log" 2>&1 &
pids+=($!)
sleep 0.3 # the tray host claims its selection right after start

# The keyring, started by asking the bus for it; it can be slow to start on a busy machine.
if [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" && -n "$keyring_services" ]]; then
    keyring=
    for _ in $(seq 30); do
        if dbus-send --session --print-reply --reply-timeout=2000 --dest=org.freedesktop.secrets \
            /org/freedesktop/secrets org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; then
            keyring="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
                awk '/uint32/ { print $2 }' || true)"
            break
        fi
        sleep 0.1
    done
    if [[ -n "$keyring" ]] && tr '\0' ' ' <"/proc/$keyring/cmdline" 2>/dev/null | grep -q -- '--unlock'; then
        pids+=("$keyring")
        export VL_TEST_KEYRING=1
    else
        echo "with-desktop: the keyring daemon did not come up; keyring tests skip" >&2
        cat "$workdir/keyring.log" >&2 2>/dev/null || true
    fi
fi
echo "desktop: DISPLAY=$DISPLAY (Xvfb + openbox + trayer${VL_DESKTOP_DPI:+, Xft.dpi $VL_DESKTOP_DPI}${VL_DESKTOP_MONITORS:+, monitors $VL_DESKTOP_MONITORS})"
"$@"
