// SPDX-License-Identifier: MIT
#pragma once
// Small BMP files built byte by byte, shared by the reader's tests and the
// window tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/BMPHeader.h"
#include "formats/ByteOrder.h"

using Bytes = std::vector<std::uint8_t>;

// Palette entry i (blue, green, red, 0) of a file with a 40-byte header.
constexpr std::size_t PaletteEntry(std::size_t i) { return formats::bmp::kInfoHeaderEnd + 4 * i; }

// Appends `more` to `b`. (GCC 12 at -O3 warns on a vector's insert at the end
// of these small buffers, wrongly: -Warray-bounds inside memmove.)
inline void Append(Bytes& b, const Bytes& more) {
  const std::size_t at = b.size();
  b.resize(at + more.size());
  std::copy(more.begin(), more.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// A file header and 40-byte information header for the given layout.
inline Bytes Headers(std::int32_t w, std::int32_t h, std::uint16_t bpp, std::uint32_t compression, std::uint32_t colors,
                     std::size_t dataBytes) {
  const std::size_t offset = formats::bmp::kInfoHeaderEnd + 4 * std::size_t{colors};
  Bytes b(offset);
  b[formats::bmp::kType] = 'B';
  b[formats::bmp::kType + 1] = 'M';
  formats::StoreLE32(&b[formats::bmp::kFileSize], static_cast<std::uint32_t>(offset + dataBytes));
  formats::StoreLE32(&b[formats::bmp::kOffBits], static_cast<std::uint32_t>(offset));
  formats::StoreLE32(&b[formats::bmp::kInfoSize], 40);
  formats::StoreLE32(&b[formats::bmp::kWidth], static_cast<std::uint32_t>(w));
  formats::StoreLE32(&b[formats::bmp::kHeight], static_cast<std::uint32_t>(h));
  formats::StoreLE16(&b[formats::bmp::kPlanes], 1);
  formats::StoreLE16(&b[formats::bmp::kBitCount], bpp);
  formats::StoreLE32(&b[formats::bmp::kCompression], compression);
  formats::StoreLE32(&b[formats::bmp::kClrUsed], colors);
  return b;
}

// 3 x 2, 24 bits, rows padded to 12 bytes; `topDown` stores the top row first.
inline Bytes TwentyFourBitBMP(bool topDown = false) {
  Bytes b = Headers(3, topDown ? -2 : 2, 24, 0, 0, 24);
  const Bytes top = {0x11, 0x22, 0x33, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0};  // B G R per pixel, 3 bytes padding
  const Bytes bottom = {0, 0xFF, 0, 0xF8, 0xFC, 0xF8, 0x10, 0x20, 0x30, 0, 0, 0};
  for (const Bytes* row : topDown ? std::vector{&top, &bottom} : std::vector{&bottom, &top}) Append(b, *row);
  return b;
}
