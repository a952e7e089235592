#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (on a private Xvfb desktop
# when there is no display). VL_SANITIZE=1 builds and tests with ASan + UBSan,
# VL_SANITIZE=thread with ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$("$root/scripts/build.sh")"
case "${VL_SANITIZE:-0}" in
    1 | address)
        # A report of undefined behaviour ends the process that made it, so its test fails like one
        # of AddressSanitizer's. Reports from libraries are left out by library (scripts/*.supp).
        export ASAN_OPTIONS="suppressions=$root/scripts/asan.supp ${ASAN_OPTIONS:-}"
        export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
        export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
        # The sanitized app runs two to three times slower and ends with a leak check: the desktop
        # tests' waits for it stretch as much.
        export VL_TEST_SLOWDOWN="${VL_TEST_SLOWDOWN:-3}"
        # The sanitized app holds freed memory back (the quarantine) beside its shadow memory: the
        # whole-app driver's bound on resident memory grows to match; the leak check stands in.
        export VL_DRIVER_RSS_MB="${VL_DRIVER_RSS_MB:-2000}"
        ;;
    thread)
        export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
        ;;
esac
cd "$build"
"$root/scripts/with-desktop.sh" "$root/scripts/ctest-all.sh" "$@"
