#!/usr/bin/env bash
# Installs what is needed, builds the app alone into build-app/ (no tests, no benchmarks, no
# debug information), and starts Vantaloop on the current X display, in the foreground: Ctrl+C
# or the tray menu's Quit ends it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -z "${DISPLAY:-}" ]]; then
    echo "No X display: start Vantaloop from an X11 session (DISPLAY is unset)." >&2
    exit 1
fi
"$root/scripts/install-deps.sh"
build="$(VL_BUILD=app "$root/scripts/build.sh" vantaloop)"
exec "$build/vantaloop" "$@"
