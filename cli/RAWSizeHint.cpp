// SPDX-License-Identifier: MIT
#include "cli/RAWSizeHint.h"

#include <algorithm>
#include <vector>

#include "rtl/Listing.h"

namespace cli {

std::string LongerRAWWarning(std::uint64_t fileBytes, std::int32_t width, std::int32_t height,
                             const formats::PixelFormat& format) {
  const std::uint64_t used =
      format.PictureBytes(std::uint64_t{static_cast<std::uint32_t>(width)}, static_cast<std::uint32_t>(height));
  if (fileBytes <= used) return {};
  std::string text = "uses " + rtl::Grouped(used) + " of its " + rtl::Grouped(fileBytes) + " bytes";
  // (Rows of several pixels a byte are padded, and pages: their sizes are
  // not guessed.)
  const std::uint64_t pixelBytes = format.PixelBytes();
  if (format.InBits() || format.Paged() || format.Indexed() || fileBytes % pixelBytes != 0) return text;
  // The sides of the sizes that fill it, wide side first, no more than 8
  // times as wide as high: the two closest to square, each both ways.
  const std::uint64_t pixels = fileBytes / pixelBytes;
  std::vector<std::uint64_t> shortSides;
  for (std::uint64_t s = 1; s * s <= pixels; ++s)
    if (pixels % s == 0 && pixels / s <= 8 * s && pixels / s <= 0x7FFFFFFF) shortSides.push_back(s);
  std::vector<std::string> sizes;
  for (auto s = shortSides.rbegin(); s != shortSides.rend() && sizes.size() < 4; ++s) {
    const std::uint64_t longSide = pixels / *s;
    sizes.push_back(std::to_string(longSide) + " x " + std::to_string(*s));
    if (longSide != *s) sizes.push_back(std::to_string(*s) + " x " + std::to_string(longSide));
  }
  if (sizes.size() > 4) sizes.resize(4);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    text += (i == 0 ? "; it could be " : i + 1 == sizes.size() ? " or " : ", ") + sizes[i];
  return text;
}

}  // namespace cli
