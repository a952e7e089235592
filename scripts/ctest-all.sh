#!/usr/bin/env bash
# Runs the unit tests in parallel, then the desktop tests one at a time on a quiet machine
# (they time input and window-manager round trips), then the desktop tests again on a desktop
# at twice the scale (VL_SKIP_2X=1 leaves that pass out). Desktop tests named ...TwoMonitors...
# run on a private desktop of two monitors side by side (with-desktop.sh VL_DESKTOP_MONITORS=side),
# at both scales. Run from the build folder.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude display "$@"
unit=$?
# A desktop test that fails is run up to twice more before it counts: a few of them time window-manager
# and compositor round trips that a loaded machine can stretch past their limits.
two_monitors='TwoMonitors'
ctest --output-on-failure --label-regex display --exclude-regex "$two_monitors" --repeat until-pass:3 "$@"
display=$?
env -u DISPLAY VL_DESKTOP_MONITORS=side "$here/with-desktop.sh" \
    ctest --output-on-failure --label-regex display --tests-regex "$two_monitors" --repeat until-pass:3 "$@" || display=1
# On a 2x desktop (Xft.dpi 192, as a user sets it) the desktop's pixels and Qt's points differ:
# every place where input or window frames meet our windows is tried there too. A private desktop
# of its own; its pictures go to screenshots/2x. Left out: tests that choose their own scale (named
# ...Scale<factor>), and the whole-app driver, whose long runs have a 2x desktop of their own
# (scripts/drive-app.sh).
scaled=0
if [[ "${VL_SKIP_2X:-0}" != 1 ]]; then
    left_out='[.]Scale[0-9.]+$|WholeAppDriver'
    env -u DISPLAY VL_DESKTOP_DPI=192 VL_SCREENSHOT_DIR="$PWD/screenshots/2x" "$here/with-desktop.sh" \
        ctest --output-on-failure --label-regex display --exclude-regex "$left_out|$two_monitors" --repeat until-pass:3 "$@"
    scaled=$?
    env -u DISPLAY VL_DESKTOP_DPI=192 VL_DESKTOP_MONITORS=side VL_SCREENSHOT_DIR="$PWD/screenshots/2x" \
        "$here/with-desktop.sh" ctest --output-on-failure --label-regex display --tests-regex "$two_monitors" \
        --exclude-regex "$left_out" --repeat until-pass:3 "$@" || scaled=1
fi
exit $(( unit != 0 || display != 0 || scaled != 0 ))
