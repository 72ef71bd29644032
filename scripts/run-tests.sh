#!/usr/bin/env bash
# Builds twice (Release, and AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole suite with ctest on both; then builds the programs
# whose work runs on the worker pool under ThreadSanitizer and runs those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

# The image-file readers of the command-line renderer, fuzzed for a bounded time.
FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash scripts/fuzz.sh

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRIX_SANITIZE=ON -DUMBRIX_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

# Data races: the primitives, images and render, and whole frames at
# several thread counts with the module loaded and unloaded.
tsan_programs="primitives_tests image_tests render_tests threads_tests"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRIX_THREAD_SANITIZE=ON -DUMBRIX_BUILD_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build build/tsan -j "$jobs" --target $tsan_programs
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L "^(${tsan_programs// /|})\$"
