// SPDX-License-Identifier: MIT
#pragma once
// A surface of red, green and blue bytes, 3 a pixel: a picture whose colour
// values carry nothing beyond their 24 bits (a BMP's) held in the bytes it
// needs, rows one after another from the top.

#include <cstddef>
#include <cstdint>

#include "formats/PictureSize.h"
#include "formats/Surface.h"
#include "rtl/HeapBlock.h"

namespace formats {

class SurfaceRgb final {
 public:
  SurfaceRgb() = default;
  // A surface whose bytes are left as the heap gives them, for a decoder
  // that sets every pixel: its pages made at once, or as they are written
  // (for a decoder that may stop at a missing byte: a cut file costs the
  // rows it held).
  static SurfaceRgb ForEveryPixelSet(PictureSize size, rtl::HeapBlock::Pages pages = rtl::HeapBlock::Pages::kAtOnce);

  std::int32_t Width() const noexcept { return static_cast<std::int32_t>(width_); }
  std::int32_t Height() const noexcept { return static_cast<std::int32_t>(height_); }

  // Outside the surface a read gives white with every bit set and a write is
  // dropped, as on ColorSurface.
  ColorValue Pixel(std::int32_t x, std::int32_t y) const {
    if (!Inside(x, y)) return 0xFFFFFFFFu;
    const std::uint8_t* p = Bytes(y) + 3 * static_cast<std::size_t>(x);
    return MakeColor(p[0], p[1], p[2]);
  }
  void SetPixel(std::int32_t x, std::int32_t y, ColorValue c) {
    if (!Inside(x, y)) return;
    std::uint8_t* p = Bytes(y) + 3 * static_cast<std::size_t>(x);
    p[0] = static_cast<std::uint8_t>(RedOf(c));
    p[1] = static_cast<std::uint8_t>(GreenOf(c));
    p[2] = static_cast<std::uint8_t>(BlueOf(c));
  }

  // Row `y`'s 3 x width bytes: red, green, blue for each pixel.
  std::uint8_t* Bytes(std::int32_t y) noexcept { return block_.Data() + static_cast<std::size_t>(y) * 3 * width_; }
  const std::uint8_t* Bytes(std::int32_t y) const noexcept {
    return block_.Data() + static_cast<std::size_t>(y) * 3 * width_;
  }

 private:
  bool Inside(std::int32_t x, std::int32_t y) const noexcept { return InsideSurface(x, y, width_, height_); }

  // A byte store may alias anything, these too: the format loops copy the
  // sizes they need into locals first.
  std::size_t width_ = 0;
  std::size_t height_ = 0;
  rtl::HeapBlock block_;
};

}  // namespace formats
