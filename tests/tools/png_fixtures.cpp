/*
 * Makes PNG fixtures with libpng from raw samples and edits encoded files chunk by chunk.
 * EncodeRawPng has libpng write into a byte vector through Append. Chunk frames a type and its
 * data with a length and a Crc32 over type and data. FindChunk and ChunksOf walk that layout from
 * offset 8, past the signature, each chunk taking 12 bytes plus its data. WithChunksAfterHeader
 * and PatchChunkWord use FindChunk to locate where they work.
 */
#include "tests/tools/png_fixtures.h"

#include <png.h>

#include <stdexcept>

namespace umbrix_test {
namespace {

// libpng's write callback: the io pointer is the vector handed to png_set_write_fn, and each block
// libpng emits is appended to it.
void Append(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

}  // namespace

Bytes EncodeRawPng(const PngSpec& layout) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Rows must be packed with no padding, since each row's size is the total divided by the height.
  // For example, 2x1 16-bit RGBA gives 16 bytes.
  const size_t rowBytes = layout.rows.size() / layout.height;
  std::vector<png_bytep> rows(layout.height);
  for (uint32_t y = 0; y < layout.height; ++y) rows[y] = const_cast<png_bytep>(layout.rows.data() + rowBytes * y);
  // Any libpng error after this point jumps back here. Both structs are then freed and the failure
  // becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("fixture PNG could not be encoded");
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    std::vector<png_color> colours(layout.palette.size() / 3);
    for (size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {layout.palette[3 * i], layout.palette[3 * i + 1], layout.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  }
  if (!layout.trns.empty()) {
    png_set_tRNS(png, info, layout.trns.data(), static_cast<int>(layout.trns.size()), nullptr);
  }
  png_write_info(png, info);
  // With this call libpng builds the Adam7 passes itself, so png_write_image can take the full
  // rows.
  if (layout.interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Bitwise CRC-32 with the reflected polynomial PNG uses. 0u - (crc & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is XORed in only then.
uint32_t Crc32(const unsigned char* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

size_t FindChunk(const Bytes& png, const std::string& type) {
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = (uint32_t{png[pos]} << 24) | (uint32_t{png[pos + 1]} << 16) |
                            (uint32_t{png[pos + 2]} << 8) | png[pos + 3];
    if (std::string(png.begin() + static_cast<long>(pos) + 4, png.begin() + static_cast<long>(pos) + 8) == type) {
      return pos;
    }
    pos += 12 + length;
  }
  return std::string::npos;
}

Bytes Chunk(const std::string& type, const Bytes& data, bool goodCrc) {
  Bytes c;
  const auto put32 = [&c](uint32_t v) {
    for (int shift : {24, 16, 8, 0}) c.push_back(static_cast<unsigned char>(v >> shift));
  };
  put32(static_cast<uint32_t>(data.size()));
  for (char t : type) c.push_back(static_cast<unsigned char>(t));
  for (unsigned char d : data) c.push_back(d);
  // The CRC covers type and data but not the length field, hence the start at byte 4. A spoilt CRC
  // differs from the right one only in its lowest bit.
  const uint32_t crc = Crc32(c.data() + 4, c.size() - 4);
  put32(goodCrc ? crc : crc ^ 1u);
  return c;
}

Bytes WithChunksAfterHeader(Bytes png, const std::vector<Bytes>& chunks) {
  // IHDR's length and type (8 bytes), its 13 data bytes and its CRC (4 bytes) end where the next
  // chunk starts.
  const size_t afterHeader = FindChunk(png, "IHDR") + 8 + 13 + 4;
  // Inserting in reverse at one fixed spot keeps the given order: C goes in first, then B before
  // it, then A, giving A, B, C.
  for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
    png.insert(png.begin() + static_cast<long>(afterHeader), it->begin(), it->end());
  }
  return png;
}

std::vector<ChunkData> ChunksOf(const Bytes& png) {
  std::vector<ChunkData> chunks;
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = (uint32_t{png[pos]} << 24) | (uint32_t{png[pos + 1]} << 16) |
                            (uint32_t{png[pos + 2]} << 8) | png[pos + 3];
    // A chunk whose declared length runs past the end stops the walk, and neither it nor any bytes
    // after it are listed.
    if (pos + 12 + length > png.size()) break;
    const auto start = png.begin() + static_cast<long>(pos);
    chunks.push_back({std::string(start + 4, start + 8), Bytes(start + 8, start + 8 + length)});
    pos += 12 + length;
  }
  return chunks;
}

void PatchChunkWord(Bytes& png, const std::string& type, size_t offsetInData, uint32_t value) {
  const size_t chunk = FindChunk(png, type);
  if (chunk == std::string::npos) throw std::runtime_error("no " + type + " chunk");
  const uint32_t length = (uint32_t{png[chunk]} << 24) | (uint32_t{png[chunk + 1]} << 16) |
                          (uint32_t{png[chunk + 2]} << 8) | png[chunk + 3];
  unsigned char* data = png.data() + chunk + 8;
  for (int i = 0; i < 4; ++i) data[offsetInData + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
  // The CRC is recomputed over type and data, length + 4 bytes from the type field, and stored
  // just after the data.
  const uint32_t crc = Crc32(png.data() + chunk + 4, length + 4);
  for (int i = 0; i < 4; ++i) data[length + static_cast<size_t>(i)] = static_cast<unsigned char>(crc >> (24 - 8 * i));
}

}  // namespace umbrix_test
