// SPDX-License-Identifier: MIT
#pragma once
// The 32-bit BMP files the program writes: a 14-byte file header, the 40-byte
// information header, then 4 bytes per pixel (blue, green, red, 0), bottom
// row first. All fields little-endian.

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/BMPHeader.h"
#include "formats/ByteOrder.h"
#include "formats/ColorValue.h"
#include "formats/PictureSize.h"
#include "formats/Rgb565.h"
#include "formats/RowBands.h"
#include "formats/Surface.h"
#include "rtl/ByteSink.h"

namespace formats {

constexpr std::int32_t kBMPHeaderSize = static_cast<std::int32_t>(bmp::kInfoHeaderEnd);
constexpr std::uint32_t kBMPPixelsPerMetre = 2834;  // 72 dots per inch

using BMPHeader = std::array<std::uint8_t, kBMPHeaderSize>;

// The header of a W x H 32-bit BMP whose file is `fileSize` bytes long.
BMPHeader BuildBMPHeader(std::int32_t width, std::int32_t height, std::int32_t fileSize);

// A colour value in the 4-byte pixel form, read as a little-endian word.
constexpr std::uint32_t BMPPixelWord(ColorValue c) { return (RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c); }

// Row y of the picture on `surface`, `width` pixels, as BMP pixel words at
// `p`; `fromRows` says that the picture lies inside the surface's rows.
template <ReadSurface S>
void EncodeBMPRow(const S& surface, std::int32_t y, std::int32_t width, bool fromRows, std::uint32_t* p) {
  if constexpr (DecodedRowSurface<S>) {
    if (fromRows) return surface.ConvertSpan(y, 0, width, p, [](ColorValue c) { return AsLE32(BMPPixelWord(c)); });
  }
  if constexpr (WordRowSurface<S>) {
    if (fromRows) {
      const std::uint16_t* row = surface.Words(y);
      for (std::int32_t x = 0; x < width; ++x) StoreLE32(p + x, BMPPixelWord(DecodeRAW(row[x])));
      return;
    }
  }
  if constexpr (RowSurface<S>) {
    if (fromRows) {
      const ColorValue* row = surface.Row(y);
      for (std::int32_t x = 0; x < width; ++x) StoreLE32(p + x, BMPPixelWord(row[x]));
      return;
    }
  }
  if constexpr (RgbRowSurface<S>) {
    if (fromRows) {
      const std::uint8_t* row = surface.Bytes(y);
      for (std::int32_t x = 0; x < width; ++x, row += 3)
        StoreLE32(p + x, BMPPixelWord(MakeColor(row[0], row[1], row[2])));
      return;
    }
  }
  for (std::int32_t x = 0; x < width; ++x) StoreLE32(p + x, BMPPixelWord(surface.Pixel(x, y)));
}

// Whether a W x H picture lies inside `surface`'s rows, for the row loops.
template <ReadSurface S>
bool PictureInRows(const S& surface, std::int32_t width, std::int32_t height) {
  if constexpr (RowSurface<S> || WordRowSurface<S> || RgbRowSurface<S> || DecodedRowSurface<S>)
    return RowsHold(surface, width, height);
  return false;
}

// Writes the picture on `surface` to `out` as a 32-bit BMP: the header, then
// the rows, bottom row first, a band at a time.
template <ReadSurface S>
void SaveAsBMP(PictureSize size, const S& surface, rtl::ByteSink& out) {
  const std::int32_t width = size.Width(), height = size.Height();
  const BMPHeader header = BuildBMPHeader(width, height, size.BMPFileBytes());
  out.BlockWrite(header.data(), header.size());
  const bool fromRows = PictureInRows(surface, width, height);
  WriteRowBands(out, 4 * static_cast<std::size_t>(width), height,
                [width, height, fromRows, &surface](std::int32_t first, std::int32_t count, std::uint8_t* dst) {
                  auto* p = reinterpret_cast<std::uint32_t*>(dst);  // heap blocks are aligned for any word
                  for (std::int32_t i = 0; i < count; ++i, p += width)
                    EncodeBMPRow(surface, height - 1 - (first + i), width, fromRows, p);
                });
}

// The same for a W x H picture, whose size is checked before anything is
// written.
template <ReadSurface S>
void SaveAsBMP(std::int32_t width, std::int32_t height, const S& surface, rtl::ByteSink& out) {
  SaveAsBMP(PictureSize::Checked(width, height), surface, out);
}

}  // namespace formats
