// SPDX-License-Identifier: MIT
#include "formats/RawLayout.h"

#include <cctype>
#include <string>

namespace formats {

// Maps four layouts to lower-case names and back; the lookup compares its lowered input with
// RawLayoutName's results, so both directions share one spelling.
const char* const kRawLayoutNames = "rgb565be, rgb565le, bgr565be, bgr565le";

const char* RawLayoutName(RawLayout layout) {
  switch (layout) {
    case RawLayout::kRGB565LE: return "rgb565le";
    case RawLayout::kBGR565BE: return "bgr565be";
    case RawLayout::kBGR565LE: return "bgr565le";
    // Leaves for the final return, which also catches values outside the enumerators, so the
    // result is never null.
    case RawLayout::kRGB565BE: break;
  }
  return "rgb565be";
}

std::optional<RawLayout> RawLayoutNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A layout absent from this list is not found by name, even if the switch names it.
  for (const RawLayout l : {RawLayout::kRGB565BE, RawLayout::kRGB565LE, RawLayout::kBGR565BE, RawLayout::kBGR565LE})
    if (lower == RawLayoutName(l)) return l;
  return std::nullopt;
}

}  // namespace formats
