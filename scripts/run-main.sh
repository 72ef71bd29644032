#!/usr/bin/env bash
# The main job: builds everything, then renders the built-in frame through the
# effect module as the host would, leaving the frame and the result as PNG
# files, and times it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
mkdir -p out
render=build/release/bin/umbrix-render
"$render" --about
"$render" --save-input out/builtin-frame.png -o out/builtin-result.png
"$render" --repeat 10
