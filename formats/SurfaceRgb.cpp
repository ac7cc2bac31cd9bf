// SPDX-License-Identifier: MIT
#include "formats/SurfaceRgb.h"

namespace formats {

// A checked size's picture fits the 4 bytes a pixel of its BMP file, so
// 3 a pixel fit too.
SurfaceRgb SurfaceRgb::ForEveryPixelSet(PictureSize size, rtl::HeapBlock::Pages pages) {
  SurfaceRgb s;
  s.block_ = rtl::HeapBlock(size.Pixels() * 3, pages);
  s.width_ = static_cast<std::size_t>(size.Width());
  s.height_ = static_cast<std::size_t>(size.Height());
  return s;
}

}  // namespace formats
