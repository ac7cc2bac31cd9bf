// SPDX-License-Identifier: MIT
#include "formats/ColorSurface.h"

#include <algorithm>

#include "formats/PictureSize.h"

namespace formats {

// The size check and the allocation both run in the initializer, so a refused size throws before
// the body casts the dimensions to size_t. The pixels are left unset.
ColorSurface::ColorSurface(std::int32_t width, std::int32_t height, Unfilled unfilled)
    : block_(static_cast<std::size_t>(
                 CheckedPictureBytes(width, height, static_cast<std::int32_t>(sizeof(ColorValue)), 0)),
             unfilled.pages) {
  width_ = static_cast<std::size_t>(width);
  height_ = static_cast<std::size_t>(height);
}

// A PictureSize is already checked, so the bytes are a plain product: 100 x 50 pixels take 5000 *
// 4 = 20000.
ColorSurface::ColorSurface(PictureSize size, Unfilled unfilled)
    : block_(size.Pixels() * sizeof(ColorValue), unfilled.pages) {
  width_ = static_cast<std::size_t>(size.Width());
  height_ = static_cast<std::size_t>(size.Height());
}

ColorSurface ColorSurface::ForEveryPixelSet(std::int32_t width, std::int32_t height) {
  return ColorSurface(width, height, Unfilled{});
}

ColorSurface ColorSurface::ForEveryPixelSet(PictureSize size) { return ColorSurface(size, Unfilled{}); }

// Pages are asked for at once because the fill writes every one of them straight away.
ColorSurface::ColorSurface(std::int32_t width, std::int32_t height, ColorValue fill)
    : ColorSurface(width, height, Unfilled{rtl::HeapBlock::Pages::kAtOnce}) {
  // The delegated constructor has already refused uncountable sizes, so this product cannot
  // overflow.
  std::fill_n(Bits(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

}  // namespace formats
