#!/usr/bin/env bash
# Configures and builds. By default the tests' build: every target into build/ (Check build
# type: light optimisation, no debug information). VL_BUILD=app builds the app alone into
# build-app/ (Release, neither tests nor benchmarks); VL_BUILD=bench builds the benchmarks against
# that same Release code into build-bench/, so their figures are of what users run. VL_SANITIZE=1 builds for AddressSanitizer +
# UBSan into build-asan/, VL_SANITIZE=thread for ThreadSanitizer into build-tsan/ (run with
# TSAN_OPTIONS from scripts/tsan.supp). VL_WERROR=1 fails the build on a compiler warning.
# Arguments name the targets to build (default: all of them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
# Unity builds compile a folder's files in batches: about half the compile time of one file at
# a time, at the price of rebuilding a batch after a one-file change.
extra=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DCMAKE_BUILD_TYPE=Check)
case "${VL_SANITIZE:-0}" in
    1 | address)
        build="$root/build-asan"
        # Light optimisation with line tables only (the reports' file:line): half the compile
        # time of RelWithDebInfo. Benchmarks are left out; their figures mean nothing here.
        extra=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DVL_SANITIZE=ON
            -DCMAKE_BUILD_TYPE=Check -DVL_BUILD_BENCHMARKS=OFF)
        ;;
    thread)
        build="$root/build-tsan"
        extra=(-DVL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
        ;;
esac
if [[ "${VL_BUILD:-}" == "app" ]]; then
    build="$root/build-app"
    extra=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
        -DVL_BUILD_TESTS=OFF -DVL_BUILD_BENCHMARKS=OFF)
elif [[ "${VL_BUILD:-}" == "bench" ]]; then
    build="$root/build-bench"
    extra=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
        -DVL_BUILD_TESTS=OFF)
fi
[[ "${VL_WERROR:-0}" == "1" ]] && extra+=(-DVL_WERROR=ON)
# Progress goes to stderr; stdout carries only the build folder, for the other scripts.
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >&2
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}" >&2
echo "$build"
