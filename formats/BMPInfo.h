// SPDX-License-Identifier: MIT
#pragma once
// What the header of a BMP file says about its pixels, read and checked
// against the bytes of the file before any pixel is decoded.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ColorValue.h"

namespace formats {

enum class BMPEncoding { kPlain, kBitFields, kRLE4, kRLE8, kRLE24 };

constexpr bool IsRLE(BMPEncoding e) {
  return e == BMPEncoding::kRLE4 || e == BMPEncoding::kRLE8 || e == BMPEncoding::kRLE24;
}

// One colour channel of a bit-field pixel: where its bits are and how many.
struct BitChannel {
  std::uint32_t shift = 0;
  std::uint32_t bits = 0;  // 0: the channel is absent and reads as 0
};

struct BMPInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  std::uint32_t bitCount = 0;
  BMPEncoding encoding = BMPEncoding::kPlain;
  BitChannel red, green, blue;      // kBitFields, and plain 16/32-bit pixels
  std::vector<ColorValue> palette;  // the entries an index may name
  std::size_t dataOffset = 0;       // first byte of the pixel data, inside the file
};

// Raises InvalidGraphic for a header that makes no sense or does not fit the
// file, and for encodings the loader does not read (embedded JPEG or PNG,
// Huffman).
BMPInfo ReadBMPInfo(const std::uint8_t* data, std::size_t size);

// The same, checked against a file of `fileSize` bytes of which the first
// `held` are in `data`: a header read from the start of a file that is not
// read whole. A header whose fields reach past `held` is refused as cut
// short; kHeaderBytesPastPixels past the pixel data offset always suffice.
BMPInfo ReadBMPInfo(const std::uint8_t* data, std::size_t held, std::size_t fileSize);

// Whether the rows hold blue, green and red bytes that need no scaling: a
// 24-bit file, or a 32-bit one whose channels are 8-bit in the usual places.
bool HoldsPlainBgr(const BMPInfo& info);

// What ReadBMPInfo may read past the pixel data offset (a palette that
// reaches into the pixels), and before it (the longest headers and masks).
constexpr std::size_t kHeaderBytesPastPixels = std::size_t{256} * 4;

}  // namespace formats
