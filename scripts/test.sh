#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (on a private Xvfb desktop
# when there is no display). VL_SANITIZE=1 builds and tests with ASan + UBSan,
# VL_SANITIZE=thread with ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$("$root/scripts/build.sh")"
if [[ "${VL_SANITIZE:-0}" == "thread" ]]; then
    export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
fi
cd "$build"
"$root/scripts/with-desktop.sh" "$root/scripts/ctest-all.sh" "$@"
