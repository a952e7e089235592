#!/usr/bin/env bash
# Configures and builds into build/; VL_SANITIZE=1 for AddressSanitizer + UBSan into build-asan/,
# VL_SANITIZE=thread for ThreadSanitizer into build-tsan/ (run with TSAN_OPTIONS from scripts/tsan.supp).
# Arguments name the targets to build (default: all of them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
extra=()
case "${VL_SANITIZE:-0}" in
    1 | address)
        build="$root/build-asan"
        extra+=(-DVL_SANITIZE=ON)
        ;;
    thread)
        build="$root/build-tsan"
        extra+=(-DVL_TSAN=ON)
        ;;
esac
# Progress goes to stderr; stdout carries only the build folder, for the other scripts.
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >&2
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}" >&2
echo "$build"
