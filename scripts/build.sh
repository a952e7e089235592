#!/usr/bin/env bash
# Configures and builds into build/ (VL_SANITIZE=1 for AddressSanitizer + UBSan into build-asan/).
# Arguments name the targets to build (default: all of them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
extra=()
if [[ "${VL_SANITIZE:-0}" == "1" ]]; then
    build="$root/build-asan"
    extra+=(-DVL_SANITIZE=ON)
fi
# Progress goes to stderr; stdout carries only the build folder, for the other scripts.
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >&2
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}" >&2
echo "$build"
