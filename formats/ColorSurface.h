// SPDX-License-Identifier: MIT
#pragma once
// A drawing surface held in memory: one colour value per pixel, rows top to
// bottom without padding.

#include <cstdint>

#include "formats/PictureSize.h"
#include "formats/Surface.h"
#include "rtl/HeapBlock.h"

namespace formats {

class ColorSurface final {
 public:
  ColorSurface() = default;
  // Every pixel starts as `fill`. Raises PictureSizeError for sizes whose
  // storage cannot be counted, OutOfMemory when the heap cannot hold it.
  ColorSurface(std::int32_t width, std::int32_t height, ColorValue fill = 0);
  // A surface whose pixels are left as the heap gives them, for a decoder
  // that sets every pixel before the surface is read: filling it first would
  // cost one more pass over the whole picture.
  static ColorSurface ForEveryPixelSet(std::int32_t width, std::int32_t height);
  // The same for a checked size, whose storage needs no counting again.
  static ColorSurface ForEveryPixelSet(PictureSize size);

  std::int32_t Width() const noexcept { return static_cast<std::int32_t>(width_); }
  std::int32_t Height() const noexcept { return static_cast<std::int32_t>(height_); }

  // Outside the surface a read gives white with every bit set and a write is
  // dropped, so no caller can reach memory that is not the picture's.
  ColorValue Pixel(std::int32_t x, std::int32_t y) const { return Inside(x, y) ? Row(y)[x] : 0xFFFFFFFFu; }
  void SetPixel(std::int32_t x, std::int32_t y, ColorValue c) {
    if (Inside(x, y)) Row(y)[x] = c;
  }

  ColorValue* Row(std::int32_t y) noexcept { return Bits() + static_cast<std::size_t>(y) * Stride(); }
  const ColorValue* Row(std::int32_t y) const noexcept { return Bits() + static_cast<std::size_t>(y) * Stride(); }
  ColorValue* Bits() noexcept { return reinterpret_cast<ColorValue*>(block_.Data()); }
  const ColorValue* Bits() const noexcept { return reinterpret_cast<const ColorValue*>(block_.Data()); }

 private:
  bool Inside(std::int32_t x, std::int32_t y) const noexcept { return InsideSurface(x, y, width_, height_); }
  std::size_t Stride() const noexcept { return width_; }

  // (A surface for every pixel to be set takes its pages as they are
  // written: a decoder that stops at a cut file's end has cost only the
  // rows it held; a filled one makes them at once.)
  struct Unfilled {
    rtl::HeapBlock::Pages pages = rtl::HeapBlock::Pages::kAsWritten;
  };
  ColorSurface(std::int32_t width, std::int32_t height, Unfilled);
  ColorSurface(PictureSize size, Unfilled);

  // Held as size_t, a type that a pixel store cannot alias, so that loops over
  // the pixels keep the sizes in registers.
  std::size_t width_ = 0;
  std::size_t height_ = 0;
  rtl::HeapBlock block_;
};

}  // namespace formats
