// SPDX-License-Identifier: MIT
#pragma once
// A drawing surface held in memory as RAW words, 2 bytes a pixel, rows top to
// bottom without padding: for RAW pictures, whose every colour is one a
// 5-6-5 word holds, so that they read back exactly as they were set. Any
// other colour set on it loses the low bits of its channels.

#include <cstddef>
#include <cstdint>

#include "formats/PictureSize.h"
#include "formats/Rgb565.h"
#include "formats/Surface.h"
#include "rtl/HeapBlock.h"

namespace formats {

class Surface565 final {
 public:
  Surface565() = default;
  // A surface whose words are left as the heap gives them, for a decoder
  // that sets every pixel: its pages are taken as they are written, so that
  // a decoder that stops at a cut file's end has cost only the rows it
  // held. Raises PictureSizeError for sizes whose storage cannot be
  // counted, OutOfMemory when the heap cannot hold it.
  static Surface565 ForEveryPixelSet(std::int32_t width, std::int32_t height);
  // The same for a checked size, whose storage needs no counting again.
  static Surface565 ForEveryPixelSet(PictureSize size);

  std::int32_t Width() const noexcept { return static_cast<std::int32_t>(width_); }
  std::int32_t Height() const noexcept { return static_cast<std::int32_t>(height_); }

  // Outside the surface a read gives white with every bit set and a write is
  // dropped, as on ColorSurface.
  ColorValue Pixel(std::int32_t x, std::int32_t y) const { return Inside(x, y) ? DecodeRAW(Words(y)[x]) : 0xFFFFFFFFu; }
  void SetPixel(std::int32_t x, std::int32_t y, ColorValue c) {
    if (Inside(x, y)) Words(y)[x] = EncodeRAW(c);
  }

  std::uint16_t* Words(std::int32_t y) noexcept {
    return reinterpret_cast<std::uint16_t*>(block_.Data()) + static_cast<std::size_t>(y) * width_;
  }
  const std::uint16_t* Words(std::int32_t y) const noexcept {
    return reinterpret_cast<const std::uint16_t*>(block_.Data()) + static_cast<std::size_t>(y) * width_;
  }

 private:
  bool Inside(std::int32_t x, std::int32_t y) const noexcept { return InsideSurface(x, y, width_, height_); }

  // Held as size_t, a type that a word store cannot alias.
  std::size_t width_ = 0;
  std::size_t height_ = 0;
  rtl::HeapBlock block_;
};

}  // namespace formats
