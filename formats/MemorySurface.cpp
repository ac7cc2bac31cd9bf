// SPDX-License-Identifier: MIT
#include "formats/MemorySurface.h"

#include <algorithm>

#include "formats/PictureSize.h"

namespace formats {

// Sizes a picture's pixel block and records its dimensions, leaving the pixels unfilled unless a
// colour is given. Plain numbers pass through CheckedPictureBytes, which throws before the block
// is made. A surface from ForEveryPixelSet must have each pixel written before it is read.
MemorySurface::MemorySurface(std::int32_t width, std::int32_t height, Unfilled)
    : block_(static_cast<std::size_t>(
          CheckedPictureBytes(width, height, static_cast<std::int32_t>(sizeof(ColorValue)), 0))) {
  width_ = static_cast<std::size_t>(width);
  height_ = static_cast<std::size_t>(height);
}

// Needs no check: a PictureSize already proves that 4 bytes a pixel fit.
MemorySurface::MemorySurface(PictureSize size, Unfilled) : block_(size.Pixels() * sizeof(ColorValue)) {
  width_ = static_cast<std::size_t>(size.Width());
  height_ = static_cast<std::size_t>(size.Height());
}

MemorySurface MemorySurface::ForEveryPixelSet(std::int32_t width, std::int32_t height) {
  return MemorySurface(width, height, Unfilled{});
}

MemorySurface MemorySurface::ForEveryPixelSet(PictureSize size) { return MemorySurface(size, Unfilled{}); }

MemorySurface::MemorySurface(std::int32_t width, std::int32_t height, ColorValue fill)
    : MemorySurface(width, height, Unfilled{}) {
  std::fill_n(Bits(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

}  // namespace formats
