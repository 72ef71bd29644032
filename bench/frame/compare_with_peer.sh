#!/bin/bash
# Ours and the OpenCV peer on the same 3840x2160 frames, alternating, at one
# thread pinned to one core and at all cores unpinned: medians over the
# rounds and the ratio of the two.
# Usage: compare_with_peer.sh <frame_bench> <opencv_peer> [rounds=5] [cpu=5]
# CONFIGS="bits:lum:radius ..." picks the frames (default: all twelve);
# THREADS="1 8" the thread counts (default: 1 and nproc).
set -euo pipefail
ours=$1
peer=$2
rounds=${3:-5}
cpu=${4:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

configs=${CONFIGS:-"8:1:2 8:1:20 8:0:2 8:0:20 16:1:2 16:1:20 16:0:2 16:0:20 32:1:2 32:1:20 32:0:2 32:0:20"}
all=$(nproc)
thread_counts=${THREADS:-"1 $all"}
for round in $(seq "$rounds"); do
  for c in $configs; do
    IFS=: read -r bits lum radius <<<"$c"
    mode=$([ "$lum" = 1 ] && echo lum || echo perchannel)
    for t in $thread_counts; do
      # One thread on one core; more threads spread over the machine. Ours
      # registers its frames at 1 and at UMBRIX_THREADS threads.
      pin=()
      [ "$t" = 1 ] && pin=(taskset -c "$cpu")
      UMBRIX_THREADS=$t "${pin[@]}" "$ours" \
        --benchmark_filter="^BM_Frame/w:3840/h:2160/bits:$bits/lum:$lum/radius:$radius/threads:$t/" \
        --benchmark_format=json >"$out/ours-$c-$t-$round.json" 2>/dev/null
      "${pin[@]}" "$peer" --what pipeline --depth "$bits" --mode "$mode" --sigma "$radius" --threads "$t" |
        sed -n 's/^pipeline: median_ms=\([0-9.]*\).*/\1/p' >"$out/peer-$c-$t-$round.txt"
    done
  done
  echo "round $round done" >&2
done

python3 - "$out" "$rounds" "$thread_counts" $configs <<'PY'
import json, statistics, sys
out, rounds, thread_counts, configs = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4:]
print("| frame 3840x2160 | threads | ours ms | peer ms | ours/peer | x traffic limit | copy GB/s | peak planes | peak MB (+ worlds MB) |")
print("|---|---|---|---|---|---|---|---|---|")
for c in configs:
    bits, lum, radius = c.split(":")
    for t in thread_counts:
        ours, peer, limit, copy, planes, peak, worlds = [], [], [], [], [], [], []
        for r in range(1, rounds + 1):
            runs = json.load(open(f"{out}/ours-{c}-{t}-{r}.json"))["benchmarks"]
            if len(runs) != 1:
                sys.exit(f"{c} at {t} threads: {len(runs)} results from frame_bench, not one")
            b = runs[0]
            ours.append(b["median_ms"]); limit.append(b["x_traffic_limit"]); copy.append(b["copy_GB/s"])
            planes.append(b["peak_planes"]); peak.append(b["peak_MB"]); worlds.append(b["worlds_MB"])
            peer.append(float(open(f"{out}/peer-{c}-{t}-{r}.txt").read()))
        o, p = statistics.median(ours), statistics.median(peer)
        name = f"{bits}-bit {'luminosity' if lum == '1' else 'per-channel'}, radius {radius}"
        print(f"| {name} | {t} | {o:.1f} | {p:.1f} | {o / p:.2f} | {statistics.median(limit):.2f} | "
              f"{statistics.median(copy):.1f} | {max(planes):.2f} | {max(peak):.0f} (+ {worlds[0]:.0f}) |")
PY
