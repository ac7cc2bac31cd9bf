// SPDX-License-Identifier: MIT
#include "conversion/Containers.h"

#include "formats/LvglImage.h"
#include "formats/PixelFormats.h"
#include "rtl/Listing.h"

namespace conversion {

// Looks up the containers in the table kContainers and decides, for each, which pixel layouts it
// takes and what is written around the pixels. ContainerRefuses is the check to make first:
// ContainerText and ContainerPrefix do not repeat it. A value the table lacks gets its first row,
// raw.
const ContainerRow& ContainerOf(Container container) {
  for (const ContainerRow& row : kContainers)
    if (row.container == container) return row;
  return kContainers[0];
}

// The match is exact, letter case included: "xbm" is found, "XBM" gives nullopt.
std::optional<Container> ContainerNamed(std::string_view name) {
  for (const ContainerRow& row : kContainers)
    if (name == row.name) return row.container;
  return std::nullopt;
}

std::string ContainerNames() {
  return rtl::Listed(kContainers, [](const ContainerRow& row) { return row.name; });
}

// The answer doubles as the error message, so an empty string means the layout is accepted. For
// c-words a 24-bit format is refused, as its pixels fill neither a 16-bit nor a 32-bit word.
std::string ContainerRefuses(Container container, formats::RAWLayout layout) {
  const formats::PixelFormat& f = formats::FormatOf(layout);
  const std::string name = f.name;
  switch (container) {
    case Container::kCWords:
      if ((f.bits == 16 || f.bits == 32) && f.packing == formats::Packing::kWholeBytes) return {};
      return "c-words writes the formats of 16 or 32 bits a pixel, not " + name;
    case Container::kXbm:
      if (layout == formats::RAWLayout::kMonoLsb) return {};
      return "xbm writes 1-bit pixels (--format mono or mono-lsb), not " + name;
    case Container::kLvgl9Bin:
    case Container::kLvgl9C:
      if (formats::Lvgl9ColorFormat(layout)) return {};
      // Two containers share this case, so the message takes the name from the table.
      return std::string(ContainerOf(container).name) +
             " writes the formats the GUI library names (grey8, i1 to i8, a1 to a8, bgr888, bgra8888, bgrx8888, "
             "rgb565le, rgb565be, argb8565, rgb565a8, argb1555le, argb4444le), not " +
             name;
    case Container::kLvgl8C:
      if (formats::Lvgl8FormOf(layout)) return {};
      return "lvgl8-c writes the GUI library's version 8 true colour (rgb565le, rgb565be, argb8565, rgb565a8, "
             "bgrx8888, bgra8888), not " +
             name;
    case Container::kRaw:
    case Container::kC:
      return {};
  }
  return {};
}

formats::CText ContainerText(Container container, const formats::CPicture& picture) {
  switch (container) {
    case Container::kCWords:
      return formats::WordsText(picture);
    case Container::kXbm:
      return formats::XbmText(picture);
    case Container::kLvgl9C:
      return formats::Lvgl9SourceText(picture);
    case Container::kLvgl8C:
      return formats::Lvgl8SourceText(picture);
    // Meant for kC, but raw and lvgl9-bin land here as well; a caller tells them apart by the
    // `text` field of their rows.
    default:
      return formats::HeaderText(picture);
  }
}

std::vector<std::uint8_t> ContainerPrefix(Container container, formats::RAWLayout layout, std::int32_t width,
                                          std::int32_t height, std::size_t stride) {
  // The other containers get an empty vector, so a caller can write the result without asking
  // which container it has.
  if (container != Container::kLvgl9Bin) return {};
  const auto header = formats::Lvgl9BinHeader(layout, width, height, 0, stride);
  return {header.begin(), header.end()};
}

}  // namespace conversion
