/*
 * Reads and writes PFM images as float frames. DecodePfm tokenises the text header, checks the
 * stated size against the bytes present, then copies the samples row by row. It flips the
 * bottom-to-top row order, swaps bytes when the file's byte order differs from the host's, and
 * fills an opaque alpha. EncodePfm converts any frame to float first and always writes in the
 * host's byte order.
 */
#include "tools/pfm_io.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the next blank-separated token of the header, at most 32 characters.
std::string NextToken(const unsigned char* data, size_t size, size_t& pos) {
  while (pos < size && IsSpace(data[pos])) ++pos;
  std::string token;
  while (pos < size && !IsSpace(data[pos])) {
    // A 32-character cap keeps a long run of non-blank bytes from growing the token without bound.
    if (token.size() == 32) throw ToolError("bad PFM: header field too long");
    token.push_back(static_cast<char>(data[pos++]));
  }
  // An empty token means the data ended before the field.
  if (token.empty()) throw ToolError("bad PFM: header is truncated");
  return token;
}

uint64_t ParseDimension(const std::string& token) {
  // Digits only, at most ten, so strtoull cannot overflow 64 bits; zero passes this check.
  if (token.size() > 10 || token.find_first_not_of("0123456789") != std::string::npos) {
    throw ToolError("bad PFM: '" + token + "' is not a valid size");
  }
  return std::strtoull(token.c_str(), nullptr, 10);
}

double ParseScale(const std::string& token) {
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  // The whole token must be consumed; zero is refused because only the sign, which gives the byte
  // order, carries meaning.
  if (end != token.c_str() + token.size() || !std::isfinite(v) || v == 0.0) {
    throw ToolError("bad PFM: '" + token + "' is not a valid scale");
  }
  return v;
}

bool HostIsLittleEndian() {
  // On a little-endian host the low byte, 1, is stored first.
  const uint16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

float LoadFloat(const unsigned char* p, bool swap) {
  unsigned char b[4] = {p[0], p[1], p[2], p[3]};
  if (swap) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  float v = 0.0f;
  std::memcpy(&v, b, 4);
  return v;
}

}  // namespace

bool LooksLikePfm(const unsigned char* data, size_t size) {
  return size >= 3 && data[0] == 'P' && (data[1] == 'F' || data[1] == 'f') && IsSpace(data[2]);
}

Frame DecodePfm(const unsigned char* data, size_t size) {
  if (!LooksLikePfm(data, size)) throw ToolError("not a PFM file");
  // "PF" has three samples per pixel and "Pf" one.
  const size_t channels = data[1] == 'F' ? 3 : 1;
  size_t pos = 2;
  const uint64_t width = ParseDimension(NextToken(data, size, pos));
  const uint64_t height = ParseDimension(NextToken(data, size, pos));
  const double scale = ParseScale(NextToken(data, size, pos));
  // Exactly one blank ends the header; the samples may start with any byte.
  if (pos >= size) throw ToolError("bad PFM: no pixel data");
  // Skips that single blank, so pos is the first sample byte.
  ++pos;
  CheckFrameSize(width, height);
  const uint64_t needed = width * height * channels * 4;
  if (size - pos < needed) {
    throw ToolError("bad PFM: pixel data is " + std::to_string(size - pos) + " bytes, the header needs " +
                    std::to_string(needed));
  }

  // A negative scale means little-endian data; bytes are swapped only when that differs from the
  // host.
  const bool swap = (scale < 0) != HostIsLittleEndian();
  Frame f = MakeFrame(static_cast<int32_t>(width), static_cast<int32_t>(height), Depth::k32, false);
  const unsigned char* samples = data + pos;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  for (size_t y = 0; y < h; ++y) {
    // Output row 0 reads the file's last row, because PFM stores rows bottom to top.
    const unsigned char* row = samples + (h - 1 - y) * w * channels * 4;
    float* out = f.ChannelsF() + y * w * 4;
    for (size_t x = 0; x < w; ++x) {
      out[4 * x] = 1.0f;
      for (size_t c = 0; c < 3; ++c) {
        // A grey file repeats its one sample into R, G and B; index 0 of each pixel is alpha, set
        // to 1.
        out[4 * x + 1 + c] = LoadFloat(row + (x * channels + (channels == 3 ? c : 0)) * 4, swap);
      }
    }
  }
  return f;
}

std::vector<unsigned char> EncodePfm(const Frame& frame) {
  if (frame.depth != Depth::k32) return EncodePfm(ConvertFrame(frame, Depth::k32));
  const std::string header =
      "PF\n" + std::to_string(frame.width) + " " + std::to_string(frame.height) + "\n" +
      (HostIsLittleEndian() ? "-1.0" : "1.0") + "\n";
  const size_t w = static_cast<size_t>(frame.width);
  const size_t h = static_cast<size_t>(frame.height);
  std::vector<unsigned char> out(header.size() + w * h * 12);
  std::memcpy(out.data(), header.data(), header.size());
  unsigned char* dst = out.data() + header.size();
  for (size_t y = 0; y < h; ++y) {
    const float* row = frame.ChannelsF() + (h - 1 - y) * w * 4;
    for (size_t x = 0; x < w; ++x) {
      // Copies R, G and B (12 bytes), skipping the alpha float at offset 0.
      std::memcpy(dst, row + 4 * x + 1, 12);
      dst += 12;
    }
  }
  return out;
}

}  // namespace umbrix_tool
