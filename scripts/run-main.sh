#!/usr/bin/env bash
# The main job: builds everything and runs the primitives' benchmark briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
build/release/bench/primitives_bench --benchmark_min_time=0.05
