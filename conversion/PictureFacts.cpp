// SPDX-License-Identifier: MIT
#include "conversion/PictureFacts.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace conversion {
namespace {

// The file's bytes, every read checked against their end.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Has(std::uint64_t at, std::uint64_t count) const { return at <= size_ && count <= size_ - at; }
  std::uint32_t U8(std::uint64_t at) const { return Has(at, 1) ? data_[at] : 0; }
  std::uint32_t BE16(std::uint64_t at) const { return U8(at) << 8 | U8(at + 1); }
  std::uint32_t LE16(std::uint64_t at) const { return U8(at) | U8(at + 1) << 8; }
  std::uint32_t BE32(std::uint64_t at) const { return BE16(at) << 16 | BE16(at + 2); }
  std::uint32_t LE32(std::uint64_t at) const { return LE16(at) | LE16(at + 2) << 16; }
  bool Is(std::uint64_t at, std::string_view text) const {
    return Has(at, text.size()) && std::memcmp(data_ + at, text.data(), text.size()) == 0;
  }
  std::size_t Size() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

std::string Bits(std::uint32_t bits) { return std::to_string(bits) + "-bit"; }

// The IHDR chunk's depth and colour type; an acTL chunk before the first
// IDAT gives an animation's frames.
PictureFacts PngFacts(const Bytes& b) {
  PictureFacts facts;
  if (!b.Is(12, "IHDR") || !b.Has(8, 25)) return facts;
  const std::uint32_t depth = b.U8(24), colour = b.U8(25);
  const char* kinds[] = {"grey", "", "RGB", "palette", "grey with alpha", "", "RGB with alpha"};
  if (colour == 3)
    facts.pixels = "a palette of " + std::to_string(depth) + " bits";
  else if (colour < 7 && *kinds[colour] != '\0')
    facts.pixels = Bits(depth) + " " + kinds[colour];
  facts.frames = 1;
  for (std::uint64_t at = 8; b.Has(at, 12);) {
    const std::uint64_t length = b.BE32(at);
    if (b.Is(at + 4, "IDAT")) break;
    if (b.Is(at + 4, "acTL") && length >= 8) facts.frames = b.BE32(at + 8);
    at += 12 + length;
  }
  return facts;
}

// The frame header (SOFn): its precision and components; progressive
// where its marker says so.
PictureFacts JpegFacts(const Bytes& b) {
  PictureFacts facts;
  facts.frames = 1;
  for (std::uint64_t at = 2; b.Has(at, 4) && b.U8(at) == 0xFF;) {
    const std::uint32_t marker = b.U8(at + 1);
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && b.Has(at, 10)) {
      const std::uint32_t components = b.U8(at + 9);
      const char* kind = components == 1   ? "grey"
                         : components == 3 ? "colour (3 channels)"
                         : components == 4 ? "CMYK"
                                           : "";
      facts.pixels = Bits(b.U8(at + 4)) + " " + (*kind != '\0' ? kind : std::to_string(components) + " channels");
      if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) facts.pixels += ", progressive";
      break;
    }
    at += 2 + b.BE16(at + 2);
  }
  return facts;
}

// Skips a GIF's sub-blocks from `at`; the place after them, or 0 where the
// file ends first.
std::uint64_t AfterSubBlocks(const Bytes& b, std::uint64_t at) {
  while (b.Has(at, 1)) {
    const std::uint32_t n = b.U8(at);
    if (n == 0) return at + 1;
    at += 1 + n;
  }
  return 0;
}

// The palette's bits (the global one, else the first frame's), and the
// image descriptors counted to the trailer.
PictureFacts GifFacts(const Bytes& b) {
  PictureFacts facts;
  std::uint32_t paletteBits = (b.U8(10) & 0x80) != 0 ? (b.U8(10) & 7) + 1 : 0;
  std::uint64_t at = 13 + ((b.U8(10) & 0x80) != 0 ? 3u << ((b.U8(10) & 7) + 1) : 0);
  std::uint64_t frames = 0;
  bool ended = false;
  while (b.Has(at, 1) && !ended) {
    const std::uint32_t block = b.U8(at);
    if (block == 0x3B) {
      ended = true;
    } else if (block == 0x21) {
      at = AfterSubBlocks(b, at + 2);
    } else if (block == 0x2C && b.Has(at, 10)) {
      ++frames;
      const std::uint32_t packed = b.U8(at + 9);
      if (paletteBits == 0 && (packed & 0x80) != 0) paletteBits = (packed & 7) + 1;
      at += 10 + ((packed & 0x80) != 0 ? 3u << ((packed & 7) + 1) : 0);
      at = b.Has(at, 1) ? AfterSubBlocks(b, at + 1) : 0;
    } else {
      break;
    }
    if (at == 0) break;
  }
  if (paletteBits != 0) facts.pixels = "a palette of " + std::to_string(paletteBits) + " bits";
  facts.frames = frames;
  return facts;
}

// The RIFF chunks: lossy (VP8), lossless (VP8L) or extended (VP8X, whose
// flags say alpha and animation); an animation's frames counted.
PictureFacts WebpFacts(const Bytes& b) {
  PictureFacts facts;
  std::uint64_t frames = 0;
  bool alpha = false;
  std::string kind;
  for (std::uint64_t at = 12; b.Has(at, 8);) {
    const std::uint64_t length = b.LE32(at + 4);
    if (b.Is(at, "VP8 ") && kind.empty()) kind = "lossy";
    if (b.Is(at, "VP8L") && kind.empty()) {
      kind = "lossless";
      // (After its signature byte: 14 bits of width, 14 of height, then
      // alpha_is_used.)
      alpha = alpha || ((b.LE32(at + 9) >> 28) & 1) != 0;
    }
    if (b.Is(at, "VP8X")) alpha = (b.U8(at + 8) & 0x10) != 0;
    if (b.Is(at, "ANMF")) ++frames;
    at += 8 + length + (length & 1);
  }
  facts.pixels = kind.empty() ? "" : kind + " 8-bit RGB" + (alpha ? " with alpha" : "");
  facts.frames = frames == 0 ? 1 : frames;
  return facts;
}

// A classic TIFF's first directory (bits a sample, samples, photometric
// interpretation), and its directories counted as pages.
PictureFacts TiffFacts(const Bytes& b) {
  PictureFacts facts;
  const bool big = b.Is(0, "MM");
  const auto u16 = [&](std::uint64_t at) { return big ? b.BE16(at) : b.LE16(at); };
  const auto u32 = [&](std::uint64_t at) { return big ? b.BE32(at) : b.LE32(at); };
  if (u16(2) != 42) return facts;  // (BigTIFF's directories are not read)
  std::uint64_t pages = 0;
  for (std::uint64_t ifd = u32(4); ifd != 0 && b.Has(ifd, 2) && pages < 65536; ++pages) {
    const std::uint32_t entries = u16(ifd);
    if (!b.Has(ifd + 2, std::uint64_t{12} * entries + 4)) break;
    if (pages == 0) {
      std::uint32_t bits = 1, samples = 1, photometric = 99;
      for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint64_t at = ifd + 2 + std::uint64_t{12} * e;
        const std::uint32_t tag = u16(at), count = u32(at + 4);
        // A SHORT's first value lies in the entry where it fits, else at
        // its offset.
        const std::uint32_t first = count <= 2 ? u16(at + 8) : u16(u32(at + 8));
        if (tag == 258) bits = first;
        if (tag == 277) samples = first;
        if (tag == 262) photometric = first;
      }
      const char* kinds[] = {"grey", "grey", "RGB", "palette", "", "CMYK", "YCbCr"};
      const std::string kind = photometric < 7 ? kinds[photometric] : "";
      facts.pixels = photometric == 3
                         ? "a palette of " + std::to_string(bits) + " bits"
                         : Bits(bits) + " " + (kind.empty() ? "samples" : kind) + ", " + std::to_string(samples) +
                               (samples == 1 ? " sample" : " samples") + " a pixel";
    }
    ifd = u32(ifd + 2 + std::uint64_t{12} * entries);
  }
  facts.frames = pages;
  return facts;
}

// The magic number and, but for PBM, the maximum value.
PictureFacts PnmFacts(const Bytes& b) {
  PictureFacts facts;
  const std::uint32_t kind = b.U8(1);
  facts.frames = 1;
  if (kind == '1' || kind == '4') {
    facts.pixels = "1-bit black and white";
    return facts;
  }
  // The fourth number of the header: width, height, maximum value.
  std::uint64_t at = 2, value = 0;
  for (int field = 0; field < 3 && b.Has(at, 1); ++field) {
    while (b.Has(at, 1) && (std::isspace(static_cast<int>(b.U8(at))) != 0 || b.U8(at) == '#')) {
      if (b.U8(at) == '#')
        while (b.Has(at, 1) && b.U8(at) != '\n') ++at;
      else
        ++at;
    }
    value = 0;
    while (b.Has(at, 1) && std::isdigit(static_cast<int>(b.U8(at))) != 0 && value < 1000000)
      value = value * 10 + (b.U8(at++) - '0');
  }
  const char* channels = kind == '2' || kind == '5' ? "grey" : "RGB";
  facts.pixels = std::string(channels) + ", levels 0 to " + std::to_string(value);
  return facts;
}

// The header's bits a pixel and compression.
PictureFacts BmpFacts(const Bytes& b) {
  PictureFacts facts;
  facts.frames = 1;
  const bool core = b.LE32(14) == 12;
  const std::uint32_t bits = core ? b.LE16(24) : b.LE16(28), compression = core ? 0 : b.LE32(30);
  const char* how = compression == 1 || compression == 2   ? ", RLE"
                    : compression == 3 || compression == 6 ? ", bit fields"
                    : compression == 4                     ? ", JPEG inside"
                    : compression == 5                     ? ", PNG inside"
                                                           : "";
  facts.pixels = bits <= 8 && bits > 0 ? "a palette of " + std::to_string(bits) + " bits" + how : Bits(bits) + how;
  return facts;
}

}  // namespace

PictureFacts FactsOf(PictureType type, const std::uint8_t* data, std::size_t size) {
  const Bytes b(data, size);
  switch (type) {
    case PictureType::kPNG:
      return PngFacts(b);
    case PictureType::kJPEG:
      return JpegFacts(b);
    case PictureType::kGIF:
      return GifFacts(b);
    case PictureType::kWebP:
      return WebpFacts(b);
    case PictureType::kTIFF:
      return TiffFacts(b);
    case PictureType::kPNM:
      return PnmFacts(b);
    case PictureType::kBMP:
      return BmpFacts(b);
    case PictureType::kRAW:
      break;
  }
  return {};
}

}  // namespace conversion
