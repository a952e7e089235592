#!/usr/bin/env bash
# Installs what is needed, builds the app alone (the tests and benchmarks are built by
# test.sh, into the same folder), and starts Vantaloop on the current X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$("$root/scripts/build.sh" vantaloop)"
if [[ -z "${DISPLAY:-}" ]]; then
    echo "No X display: start Vantaloop from an X11 session (DISPLAY is unset)." >&2
    exit 1
fi
# The built-in browser's engine refuses to sandbox itself as root.
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$build/vantaloop" "$@"
