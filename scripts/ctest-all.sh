#!/usr/bin/env bash
# Runs the unit tests in parallel, then the desktop tests one at a time on a quiet machine
# (they time input and window-manager round trips). Run from the build folder.
set -uo pipefail
ctest --output-on-failure --parallel "$(nproc)" --label-exclude display "$@"
unit=$?
# A desktop test that fails is run once more before it counts: a few of them time window-manager
# and compositor round trips that a loaded machine can stretch past their limits.
ctest --output-on-failure --label-regex display --repeat until-pass:2 "$@"
display=$?
exit $(( unit != 0 || display != 0 ))
