// SPDX-License-Identifier: MIT
#include "formats/PixelFormats.h"

namespace formats {

std::string PixelFormatNames(std::string_view last) {
  std::string names;
  for (std::size_t i = 0; i < kPixelFormats.size(); ++i) {
    if (i > 0) names += i + 1 == kPixelFormats.size() ? last : std::string_view(", ");
    names += kPixelFormats[i].name;
  }
  return names;
}

}  // namespace formats
