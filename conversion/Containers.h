// SPDX-License-Identifier: MIT
#pragma once
// What a conversion's packed bytes are written as: a headerless RAW file, a
// C header of bytes or of words, an XBM file, or the GUI library's image
// files. Each is a sink over the same packed rows (RowSinks.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CArray.h"
#include "formats/RAWLayout.h"

namespace conversion {

enum class Container { kRaw, kC, kCWords, kXbm, kLvgl9Bin, kLvgl9C, kLvgl8C };

struct ContainerRow {
  const char* name;       // as --container takes it
  const char* extension;  // of the files it writes
  Container container;
  bool text;  // C text, under an array name
};

inline constexpr ContainerRow kContainers[] = {
    {"raw", ".raw", Container::kRaw, false},
    {"c", ".h", Container::kC, true},
    {"c-words", ".h", Container::kCWords, true},
    {"xbm", ".xbm", Container::kXbm, true},
    {"lvgl9-bin", ".bin", Container::kLvgl9Bin, false},
    {"lvgl9-c", ".c", Container::kLvgl9C, true},
    {"lvgl8-c", ".c", Container::kLvgl8C, true},
};

const ContainerRow& ContainerOf(Container container);
std::optional<Container> ContainerNamed(std::string_view name);
// Every container's name joined: "raw, c, ..., lvgl8-c".
std::string ContainerNames();

// Why `container` cannot hold pixels in `layout`, or "" where it can.
std::string ContainerRefuses(Container container, formats::RAWLayout layout);

// The text a text container writes around the bytes.
formats::CText ContainerText(Container container, const formats::CPicture& picture);
// The bytes a container writes before the pixels' (none for most).
// (`stride`: the rows' bytes where they are padded, 0 for the format's.)
std::vector<std::uint8_t> ContainerPrefix(Container container, formats::RAWLayout layout, std::int32_t width,
                                          std::int32_t height, std::size_t stride = 0);

}  // namespace conversion
