#include "formats/MemorySurface.h"

#include <algorithm>

#include "formats/PictureSize.h"

namespace formats {

MemorySurface::MemorySurface(std::int32_t width, std::int32_t height, ColorValue fill)
    : width_(width),
      height_(height),
      block_(static_cast<std::size_t>(CheckedPictureBytes(width, height, sizeof(ColorValue), 0))) {
  std::fill_n(Bits(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

}  // namespace formats
