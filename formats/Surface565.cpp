// SPDX-License-Identifier: MIT
#include "formats/Surface565.h"

#include "formats/PictureSize.h"

namespace formats {

Surface565 Surface565::ForEveryPixelSet(std::int32_t width, std::int32_t height) {
  Surface565 s;
  // Counted before the casts below, so a size that cannot be counted raises here and no surface is
  // returned.
  s.block_ = rtl::HeapBlock(static_cast<std::size_t>(CheckedPictureBytes(width, height, 2, 0)),
                            rtl::HeapBlock::Pages::kAsWritten);
  // Words steps by this width with no padding: in a surface 3 wide, row 1 starts at word 3, byte
  // 6.
  s.width_ = static_cast<std::size_t>(width);
  s.height_ = static_cast<std::size_t>(height);
  return s;
}

Surface565 Surface565::ForEveryPixelSet(PictureSize size) {
  Surface565 s;
  // Has to cover 2 bytes for each pixel, since Inside checks coordinates against the size alone,
  // not the block.
  s.block_ = rtl::HeapBlock(static_cast<std::size_t>(size.RAWBytes()), rtl::HeapBlock::Pages::kAsWritten);
  s.width_ = static_cast<std::size_t>(size.Width());
  s.height_ = static_cast<std::size_t>(size.Height());
  return s;
}

}  // namespace formats
