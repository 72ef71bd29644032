// Building PNG files byte by byte for the tests: any colour type and bit
// depth from raw samples, and surgery on the chunks of an encoded file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace umbrix_test {

using Bytes = std::vector<unsigned char>;

struct PngSpec {
  uint32_t width;
  uint32_t height;
  int bitDepth;
  int colorType;  // PNG_COLOR_TYPE_*
  // Samples of every row, packed as the file stores them (16-bit: big endian).
  Bytes rows;
  std::vector<unsigned char> palette = {};  // RGB triples, for palette images
  std::vector<unsigned char> trns = {};     // palette alpha, for palette images
  bool interlaced = false;
};

Bytes EncodeRawPng(const PngSpec& layout);

uint32_t Crc32(const unsigned char* data, size_t size);

// Offset of the first chunk of the given type (its length field), or npos.
size_t FindChunk(const Bytes& png, const std::string& type);

// A whole chunk: length, type, data and CRC (spoilt on request).
Bytes Chunk(const std::string& type, const Bytes& data, bool goodCrc = true);

// `png` with the given whole chunks placed right after its header.
Bytes WithChunksAfterHeader(Bytes png, const std::vector<Bytes>& chunks);

struct ChunkData {
  std::string type;
  Bytes data;
  bool operator==(const ChunkData& o) const { return type == o.type && data == o.data; }
};
// Every chunk of `png`, in file order.
std::vector<ChunkData> ChunksOf(const Bytes& png);

// Overwrites a big-endian word inside a chunk's data and fixes its CRC.
void PatchChunkWord(Bytes& png, const std::string& type, size_t offsetInData, uint32_t value);

}  // namespace umbrix_test
