#!/usr/bin/env bash
# Long runs of the whole-app driver on a private desktop: drive-app.sh SECONDS [SEED...]
# Runs the given seeds, then random ones, until SECONDS have passed; each run starts the app
# from a fresh home. A failing run is shrunk to its shortest failing prefix, and a prefix that
# ends the app by a signal is played once more under gdb for its stack.
#   VL_DRIVE_DESKTOP=plain|compositor|2x   the desktop: openbox alone, with xcompmgr, or at
#                                          Xft.dpi 192 (default plain)
#   VL_DESKTOP_MONITORS=side|unequal|stacked  two monitors (with-desktop.sh); the driver's monitor
#                                          step unplugs the second and plugs it in again (on one
#                                          monitor it splits the screen into two halves and back)
#   VL_DRIVER_STEPS=N                      steps per run (default 150)
#   VL_DRIVER_END=sigterm                  each run ends with SIGTERM instead of the tray's Quit
#   VL_DRIVE_LOGS=DIR                      where each run's log goes (default build/driver-logs)
# Run from anywhere; it uses build/ of this checkout (build it first).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -z "${VL_DRIVE_INNER:-}" ]]; then
    # A desktop of its own, whatever display the caller has.
    VL_DRIVE_INNER=1 exec env -u DISPLAY "$root/scripts/with-desktop.sh" "$0" "$@"
fi

seconds="${1:?usage: drive-app.sh SECONDS [SEED...]}"
shift
seeds=("$@")
desktop="${VL_DRIVE_DESKTOP:-plain}"
steps="${VL_DRIVER_STEPS:-150}"
logs="${VL_DRIVE_LOGS:-$root/build/driver-logs}/$desktop"
driver="$root/build/tests/tests_App_Driver_display"
mkdir -p "$logs"
[[ -x "$driver" ]] || { echo "no $driver: build tests_App_Driver_display first" >&2; exit 2; }

helpers=()
trap 'for p in "${helpers[@]}"; do kill "$p" 2>/dev/null; done' EXIT
case "$desktop" in
    compositor)
        xcompmgr -n >"$logs/xcompmgr.log" 2>&1 &
        helpers+=($!)
        ;;
    # What "xrdb -merge" of Xft.dpi would leave on the fresh server's empty resource list.
    2x) xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n' ;;
    plain) ;;
    *) echo "VL_DRIVE_DESKTOP is plain, compositor or 2x" >&2; exit 2 ;;
esac

export QT_QPA_PLATFORM=xcb
start=$SECONDS
runs=0 failures=0 played=0
while (( ${#seeds[@]} > 0 || SECONDS - start < seconds )); do
    if (( ${#seeds[@]} > 0 )); then
        seed="${seeds[0]}"
        seeds=("${seeds[@]:1}")
    else
        seed=$(( (RANDOM << 15 | RANDOM) % 1000000 + 1000 ))
    fi
    log="$logs/seed-$seed.log"
    VL_DRIVER_SEED="$seed" VL_DRIVER_STEPS="$steps" VL_DRIVER_SHRINK=1 "$driver" >"$log" 2>&1
    status=$?
    runs=$((runs + 1))
    played=$((played + $(grep -c "^\[seed $seed\] step [0-9]*:" "$log")))
    if (( status == 0 )); then
        echo "$desktop seed $seed: passed"
        continue
    fi
    failures=$((failures + 1))
    replay="$(grep -o 'replay with VL_DRIVER_SEED=[0-9]* VL_DRIVER_STEPS=[0-9]*' "$log" | tail -1)"
    echo "$desktop seed $seed: FAILED ($replay); log $log"
    grep -m1 -A3 "FAILED after" "$log" | sed 's/^/    /'
    if grep -q "died by a signal" "$log" && [[ -n "$replay" ]]; then
        shortest="${replay##*VL_DRIVER_STEPS=}"
        VL_DRIVER_SEED="$seed" VL_DRIVER_STEPS="$shortest" VL_TEST_SLOWDOWN=3 \
            VL_TEST_APP_WRAPPER='gdb -q -batch -ex run -ex "bt 20" -ex "bt -20" --args' \
            "$driver" >"$logs/seed-$seed-stack.log" 2>&1
        echo "    stack: $logs/seed-$seed-stack.log"
        grep -m40 "^#" "$logs/seed-$seed-stack.log" | sed 's/^/    /'
    fi
done
echo "$desktop: $runs runs, $played steps played, $failures failed, $((SECONDS - start)) s"
(( failures == 0 ))
