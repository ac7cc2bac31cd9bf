// SPDX-License-Identifier: MIT
#include "formats/PixelFormats.h"

#include <vector>

namespace formats {

// Joins the chosen formats' names in table order. Filtering comes first so the loop knows the
// final name: with `last` as " or ", three names read "a, b or c".
std::string PixelFormatNames(std::string_view last, bool only565) {
  std::vector<const char*> chosen;
  for (const PixelFormat& f : kPixelFormats)
    if (!only565 || f.Is565()) chosen.push_back(f.name);
  std::string names;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (i > 0) names += i + 1 == chosen.size() ? last : std::string_view(", ");
    names += chosen[i];
  }
  return names;
}

}  // namespace formats
