#!/usr/bin/env bash
# Runs the unit tests in parallel, then the desktop tests one at a time on a quiet machine
# (they time input and window-manager round trips). Run from the build folder.
set -uo pipefail
ctest --output-on-failure --parallel "$(nproc)" --label-exclude display "$@"
unit=$?
ctest --output-on-failure --label-regex display "$@"
display=$?
exit $(( unit != 0 || display != 0 ))
