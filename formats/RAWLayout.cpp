// SPDX-License-Identifier: MIT
#include "formats/RAWLayout.h"

#include <cctype>
#include <string>

namespace formats {

// Translates layouts to names and back through the pixel-format table alone, so both directions
// agree.
const char* RAWLayoutName(RAWLayout layout) { return FormatOf(layout).name; }

std::optional<RAWLayout> RAWLayoutNamed(std::string_view name) {
  std::string lower(name);
  // Without the unsigned char cast, a negative char would be undefined behaviour in tolower.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const PixelFormat& f : kPixelFormats)
    if (lower == f.name) return f.layout;
  return std::nullopt;
}

}  // namespace formats
