// SPDX-License-Identifier: MIT
#include "formats/PixelFormats.h"

#include <vector>

#include "rtl/Listing.h"

namespace formats {

// Picks names from kPixelFormats in table order, keeping only Is565 rows when asked, and leaves
// the joining to rtl::Listed.
std::string PixelFormatNames(std::string_view last, bool only565) {
  std::vector<const char*> chosen;
  for (const PixelFormat& f : kPixelFormats)
    if (!only565 || f.Is565()) chosen.push_back(f.name);
  return rtl::Listed(
      chosen, [](const char* name) { return name; }, last);
}

}  // namespace formats
