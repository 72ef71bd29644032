#!/usr/bin/env bash
# Builds the image-reader fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in its own build directory and runs it for a
# bounded time from a small generated seed corpus. Fails on a crash or leak.
# Inputs stay under 4 KB: enough for every header and chunk path, and a PNG
# that small cannot legitimately expand past a few hundred megabytes.
#   FUZZ_SECONDS=30 (per target), FUZZ_BUILD=build/fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD:-build/fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends clang libpng-dev
fi

mkdir -p "$build"
flags=(-std=c++17 -O1 -g -Wall -Wextra -ffp-contract=off -fno-omit-frame-pointer -I.
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
readers=(tools/frame.cpp tools/png_io.cpp tools/pfm_io.cpp tools/image_file.cpp tools/atomic_write.cpp
         tools/read_file.cpp tools/signal_cleanup.cpp)

clang++ "${flags[@]}" tests/fuzz/image_reader_fuzz.cpp "${readers[@]}" \
  $(pkg-config --cflags --libs libpng) -o "$build/image_reader_fuzz"

# Seeds: small valid files of each kind, written by a helper built from the
# same writers, so nothing binary is kept in the tree.
clang++ -std=c++17 -O1 -I. -x c++ - "${readers[@]}" $(pkg-config --cflags --libs libpng) \
  -o "$build/make_seeds" <<'CPP'
#include <cstdio>
#include <string>
#include "tools/image_file.h"
using namespace umbrix_tool;
int main(int, char** argv) {
  const std::string dir = argv[1];
  int n = 0;
  for (Depth d : {Depth::k8, Depth::k16, Depth::k32}) {
    for (bool alpha : {false, true}) {
      Frame f = MakeFrame(3 + n, 2, d, alpha);
      for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<unsigned char>(i * 29);
      if (d == Depth::k32) {
        for (size_t k = 0; k < f.pixels.size() / 4; ++k) f.ChannelsF()[k] = 0.1f * static_cast<float>(k);
      }
      const std::string ext = d == Depth::k32 ? ".pfm" : ".png";
      SaveImageFile(dir + "/seed" + std::to_string(n++) + ext, f);
    }
  }
  std::FILE* grey = std::fopen((dir + "/grey.pfm").c_str(), "wb");
  const unsigned char bytes[] = {'P', 'f', '\n', '2', ' ', '1', '\n', '1', '.', '0', '\n',
                                 0x3f, 0, 0, 0, 0xbf, 0x80, 0, 0};
  std::fwrite(bytes, 1, sizeof bytes, grey);
  std::fclose(grey);
  return 0;
}
CPP
corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
"$build/make_seeds" "$corpus"

echo "fuzzing the image readers for ${seconds}s"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/image_reader_fuzz" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2560 \
  -artifact_prefix="$build/" -print_final_stats=1 "$corpus" 2>"$build/image_reader_fuzz.log" ||
  { tail -n 60 "$build/image_reader_fuzz.log"; echo "fuzz target image_reader_fuzz failed"; exit 1; }
grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$build/image_reader_fuzz.log" || true
echo "image_reader_fuzz: no crash, no leak"
