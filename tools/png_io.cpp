#include "tools/png_io.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// libpng reports errors with longjmp, so every libpng call happens inside
// the two C-style sessions below, which hold only trivially destructible
// locals; memory that outlives them is obtained through callbacks.

struct ReadSession {
  const unsigned char* data;
  size_t size;
  size_t pos;
  // Given the decoded width, height and row size, returns one pointer per
  // row to write into, or null (with `message` set) to refuse.
  png_bytep* (*allocate)(ReadSession* s, png_uint_32 width, png_uint_32 height, size_t rowBytes);
  // Keeps one chunk of the colour description; false (with `message` set)
  // to refuse.
  bool (*keepChunk)(ReadSession* s, const char* type, const unsigned char* data, size_t size);
  void* owner;
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  bool hasAlpha;
  // The image data's size before compression, as the header states it.
  uint64_t rawBytes;
  char message[256];
};

// Deflate cannot shrink data by more than about 1032 to 1, so a file much
// smaller than that share of its stated size cannot hold its image; refusing
// it early keeps a tiny file from claiming gigabytes.
constexpr uint64_t kMaxDeflateRatio = 1032;

void SetMessage(char* dst, const char* text) {
  std::strncpy(dst, text, 255);
  dst[255] = '\0';
}

void OnReadError(png_structp png, png_const_charp text) {
  auto* s = static_cast<ReadSession*>(png_get_error_ptr(png));
  SetMessage(s->message, text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* s = static_cast<ReadSession*>(png_get_io_ptr(png));
  if (s->size - s->pos < length) png_error(png, "file is truncated");
  std::memcpy(out, s->data + s->pos, length);
  s->pos += length;
}

// Handed over to us as stored, not applied: libpng checks their CRCs and
// sizes but neither interprets nor drops them.
const png_byte kColourChunks[] = "iCCP\0sRGB\0gAMA\0cHRM";
constexpr int kColourChunkCount = 4;

// Returns true on success; on failure the message is in s->message.
bool RunReadSession(ReadSession* s) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, OnReadError, OnWarning);
  if (!png) {
    SetMessage(s->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetMessage(s->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, s, ReadFromMemory);
  png_set_user_limits(png, kMaxDimension, kMaxDimension);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kColourChunks, kColourChunkCount);
  png_read_info(png, info);

  const png_byte colorType = png_get_color_type(png, info);
  png_unknown_chunkp chunks = nullptr;
  const int chunkCount = png_get_unknown_chunks(png, info, &chunks);
  for (int i = 0; i < chunkCount; ++i) {
    const char* type = reinterpret_cast<const char*>(chunks[i].name);
    // The output is RGB: a grey profile cannot describe it.
    if (std::memcmp(type, "iCCP", 4) == 0 && (colorType & PNG_COLOR_MASK_COLOR) == 0) continue;
    if (!s->keepChunk(s, type, chunks[i].data, chunks[i].size)) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
  }
  s->rawBytes = (uint64_t{png_get_rowbytes(png, info)} + 1) * png_get_image_height(png, info);
  s->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  if (!s->hasAlpha) png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  s->width = png_get_image_width(png, info);
  s->height = png_get_image_height(png, info);
  s->bitDepth = png_get_bit_depth(png, info);
  if (png_get_channels(png, info) != 4 || (s->bitDepth != 8 && s->bitDepth != 16)) {
    png_error(png, "unsupported kind of PNG");
  }
  png_bytep* rows = s->allocate(s, s->width, s->height, png_get_rowbytes(png, info));
  if (!rows) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct ReadBuffers {
  ImageBytes rgba;
  std::vector<png_bytep> rows;
  std::vector<PngChunk> colour;
};

png_bytep* AllocateRows(ReadSession* s, png_uint_32 width, png_uint_32 height, size_t rowBytes) noexcept {
  try {
    CheckFrameSize(width, height);
    if (s->rawBytes / kMaxDeflateRatio > s->size) {
      SetMessage(s->message, ("file is too short for a " + std::to_string(width) + "x" + std::to_string(height) +
                              " image")
                                 .c_str());
      return nullptr;
    }
    auto* b = static_cast<ReadBuffers*>(s->owner);
    b->rgba.resize(rowBytes * height);
    b->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) b->rows[y] = b->rgba.data() + rowBytes * y;
    return b->rows.data();
  } catch (const ToolError& e) {
    SetMessage(s->message, e.what());
  } catch (const std::bad_alloc&) {
    SetMessage(s->message, "out of memory");
  } catch (...) {
    SetMessage(s->message, "cannot allocate the image");
  }
  return nullptr;
}

bool KeepChunk(ReadSession* s, const char* type, const unsigned char* data, size_t size) noexcept {
  try {
    auto* b = static_cast<ReadBuffers*>(s->owner);
    b->colour.push_back(PngChunk{std::string(type, 4), std::vector<unsigned char>(data, data + size)});
    return true;
  } catch (...) {
    SetMessage(s->message, "out of memory");
  }
  return false;
}

uint8_t PngToByte(uint16_t v) { return static_cast<uint8_t>((uint32_t{v} * 255 + 65535 / 2) / 65535); }

}  // namespace

bool LooksLikePng(const unsigned char* data, size_t size) {
  return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

Frame DecodePng(const unsigned char* data, size_t size, std::optional<Depth> depth) {
  if (!LooksLikePng(data, size)) throw ToolError("not a PNG file");
  ReadBuffers buffers;
  ReadSession s{};
  s.data = data;
  s.size = size;
  s.allocate = AllocateRows;
  s.keepChunk = KeepChunk;
  s.owner = &buffers;
  if (!RunReadSession(&s)) throw ToolError(std::string("bad PNG: ") + s.message);

  const bool deep = s.bitDepth == 16;
  const Depth fileDepth = deep ? Depth::k32 : Depth::k8;
  // Eight-bit samples go to other depths exactly as any 8-bit frame does.
  const Depth frameDepth = deep ? depth.value_or(fileDepth) : Depth::k8;
  Frame f = MakeFrame(static_cast<int32_t>(s.width), static_cast<int32_t>(s.height), frameDepth, s.hasAlpha);
  f.colour = std::move(buffers.colour);
  const size_t n = static_cast<size_t>(s.width) * s.height;
  const unsigned char* src = buffers.rgba.data();
  // RGBA in the file, ARGB in the frame.
  static const int kFromRgba[4] = {3, 0, 1, 2};
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) {
      const size_t k = i * 4 + static_cast<size_t>(kFromRgba[c]);
      const size_t out = i * 4 + static_cast<size_t>(c);
      if (deep) {
        const uint16_t v = static_cast<uint16_t>((src[2 * k] << 8) | src[2 * k + 1]);
        switch (frameDepth) {
          case Depth::k8:
            f.Channels8()[out] = PngToByte(v);
            break;
          case Depth::k16:
            f.Channels16()[out] = PngToHost16(v);
            break;
          case Depth::k32:
            f.ChannelsF()[out] = PngToUnit16(v);
            break;
        }
      } else {
        f.Channels8()[out] = src[k];
      }
    }
  }
  return depth && *depth != f.depth ? ConvertFrame(f, *depth) : f;
}

namespace {

struct WriteSession {
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colorType;
  int level;
  int filters;
  int strategy;
  png_bytep* rows;
  const PngChunk* chunks;
  size_t chunkCount;
  PngSink sink;
  char message[256];
};

void OnWriteError(png_structp png, png_const_charp text) {
  auto* s = static_cast<WriteSession*>(png_get_error_ptr(png));
  SetMessage(s->message, text);
  png_longjmp(png, 1);
}

void WriteToMemory(png_structp png, png_bytep bytes, size_t length) {
  auto* s = static_cast<WriteSession*>(png_get_io_ptr(png));
  if (!s->sink.write(s->sink.context, bytes, length)) png_error(png, "cannot store the encoded bytes");
}

void FlushNothing(png_structp) {}

bool RunWriteSession(WriteSession* s) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, OnWriteError, OnWarning);
  if (!png) {
    SetMessage(s->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    SetMessage(s->message, "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, s, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, s->width, s->height, s->bitDepth, s->colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, s->level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, s->filters);
  png_set_compression_strategy(png, s->strategy);
  png_write_info_before_PLTE(png, info);
  for (size_t i = 0; i < s->chunkCount; ++i) {
    const PngChunk& c = s->chunks[i];
    png_write_chunk(png, reinterpret_cast<png_const_bytep>(c.type.c_str()), c.data.data(), c.data.size());
  }
  png_write_info(png, info);
  png_write_image(png, s->rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool AppendBytes(void* context, const unsigned char* bytes, size_t length) noexcept {
  try {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), bytes, bytes + length);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

namespace {

// Row filter and zlib strategy by level. Stored data gains nothing from a
// filter. At the fast levels one fixed filter: trying all five on every row
// costs more than the deflate itself there, for a few per cent. Level 1 looks
// for runs only: on photographs, whose noise defeats longer matches, that is
// both faster and smaller than zlib's fastest level, and close to level 6 in
// size. From level 4 libpng picks each row's filter.
int FiltersFor(int level) {
  if (level == 0) return PNG_FILTER_NONE;
  if (level <= 3) return PNG_FILTER_UP;
  return PNG_ALL_FILTERS;
}

int StrategyFor(int level) { return level == 1 ? Z_RLE : Z_DEFAULT_STRATEGY; }

}  // namespace

void EncodePng(const Frame& frame, int level, const PngSink& sink) {
  if (level < kMinPngLevel || level > kMaxPngLevel) {
    throw ToolError("PNG level " + std::to_string(level) + " is outside " + std::to_string(kMinPngLevel) + " to " +
                    std::to_string(kMaxPngLevel));
  }
  const bool deep = frame.depth != Depth::k8;
  const size_t channels = frame.hasAlpha ? 4 : 3;
  const size_t sampleBytes = deep ? 2 : 1;
  const size_t rowBytes = static_cast<size_t>(frame.width) * channels * sampleBytes;
  ImageBytes raw(rowBytes * static_cast<size_t>(frame.height));
  const size_t n = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  // ARGB in the frame, RGB(A) in the file.
  static const size_t kFromArgb[4] = {1, 2, 3, 0};
  unsigned char* dst = raw.data();
  for (size_t i = 0; i < n; ++i) {
    for (size_t c = 0; c < channels; ++c) {
      const size_t k = i * 4 + kFromArgb[c];
      if (deep) {
        const uint16_t v =
            frame.depth == Depth::k32 ? UnitToPng16(frame.ChannelsF()[k]) : HostToPng16(frame.Channels16()[k]);
        *dst++ = static_cast<unsigned char>(v >> 8);
        *dst++ = static_cast<unsigned char>(v & 0xff);
      } else {
        *dst++ = frame.Channels8()[k];
      }
    }
  }
  std::vector<png_bytep> rows(static_cast<size_t>(frame.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = raw.data() + rowBytes * y;

  WriteSession s{};
  s.width = static_cast<png_uint_32>(frame.width);
  s.height = static_cast<png_uint_32>(frame.height);
  s.bitDepth = deep ? 16 : 8;
  s.colorType = frame.hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  s.level = level;
  s.filters = FiltersFor(level);
  s.strategy = StrategyFor(level);
  s.rows = rows.data();
  s.chunks = frame.colour.data();
  s.chunkCount = frame.colour.size();
  s.sink = sink;
  if (!RunWriteSession(&s)) throw ToolError(std::string("cannot encode PNG: ") + s.message);
}

std::vector<unsigned char> EncodePng(const Frame& frame, int level) {
  // Room for the worst case up front: growing by copies costs fresh pages
  // again each time, and untouched room costs nothing.
  const size_t raw = frame.pixels.size() / (frame.depth == Depth::k32 ? 2 : 1);
  std::vector<unsigned char> encoded;
  encoded.reserve(raw + raw / 128 + 4096);
  EncodePng(frame, level, PngSink{AppendBytes, &encoded});
  return encoded;
}

}  // namespace umbrix_tool
