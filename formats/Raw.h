#pragma once
// RAW pictures: no header, one big-endian RGB 5-6-5 word per pixel, rows top
// to bottom, 2 * W bytes per row.

#include <cstddef>
#include <cstdint>

#include "formats/ByteOrder.h"
#include "formats/ColorValue.h"
#include "formats/PictureSize.h"
#include "formats/Surface.h"
#include "platform/rtl/File.h"
#include "platform/rtl/HeapBlock.h"

namespace formats {

// The low bits of each channel stay zero: white decodes to 248, 252, 248.
constexpr ColorValue DecodeRAW(std::uint16_t w) {
  const std::uint32_t red = ((w >> 11) & 0x1Fu) << 3;
  const std::uint32_t green = ((w >> 5) & 0x3Fu) << 2;
  const std::uint32_t blue = (w & 0x1Fu) << 3;
  return red | (green << 8) | (blue << 16);
}

// Plain truncation of each channel to its top bits, no rounding.
constexpr std::uint16_t EncodeRAW(ColorValue c) {
  const std::uint32_t r5 = (c >> 3) & 0x1Fu;
  const std::uint32_t g6 = (c >> 10) & 0x3Fu;
  const std::uint32_t b5 = (c >> 19) & 0x1Fu;
  return static_cast<std::uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// The byte count of a W x H RAW picture; raises PictureSizeError for a
// negative size or one that does not fit a signed 32-bit count.
inline std::int32_t RAWByteCount(std::int32_t width, std::int32_t height) {
  return CheckedPictureBytes(width, height, 2, 0);
}

// Raises PictureSizeError, naming both counts, when a block of `size` bytes
// cannot hold a W x H picture (of `needed` bytes).
void CheckRAWBlock(std::size_t size, std::int32_t width, std::int32_t height, std::int32_t needed);

// Draws the first 2 * W * H bytes of `data` onto `surface`, every pixel set.
// The size and the block are checked before any pixel is set; bytes past the
// picture are ignored.
template <PixelSurface S>
void DrawRAW(const std::uint8_t* data, std::size_t size, std::int32_t width, std::int32_t height, S& surface) {
  const std::int32_t needed = RAWByteCount(width, height);
  CheckRAWBlock(size, width, height, needed);
  const std::uint8_t* p = data;
  if constexpr (RowSurface<S>) {
    if (RowsHold(surface, width, height)) {
      for (std::int32_t y = 0; y < height; ++y) {
        ColorValue* row = surface.Row(y);
        for (std::int32_t x = 0; x < width; ++x, p += 2) row[x] = DecodeRAW(LoadBE16(p));
      }
      return;
    }
  }
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x, p += 2) surface.SetPixel(x, y, DecodeRAW(LoadBE16(p)));
}

// Writes the W x H picture on `surface` to `out` as RAW, in one write. The
// size is checked before anything is written.
template <PixelSurface S>
void SaveAsRAW(std::int32_t width, std::int32_t height, const S& surface, rtl::File& out) {
  const std::int32_t bytes = RAWByteCount(width, height);
  rtl::HeapBlock block(static_cast<std::size_t>(bytes));
  auto* p = reinterpret_cast<std::uint16_t*>(block.Data());  // heap blocks are aligned for any word
  bool fromRows = false;
  if constexpr (RowSurface<S>) fromRows = RowsHold(surface, width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    if constexpr (RowSurface<S>) {
      if (fromRows) {
        const ColorValue* row = surface.Row(y);
        for (std::int32_t x = 0; x < width; ++x) StoreBE16(p++, EncodeRAW(row[x]));
        continue;
      }
    }
    for (std::int32_t x = 0; x < width; ++x) StoreBE16(p++, EncodeRAW(surface.Pixel(x, y)));
  }
  out.BlockWrite(block.Data(), block.Size());
}

}  // namespace formats
