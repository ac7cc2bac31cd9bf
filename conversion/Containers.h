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
  Container container;
  const char* name;       // as --container takes it
  const char* extension;  // of the files it writes
  bool text;              // C text, under an array name
  const char* note;       // for the help and the manual
};

inline constexpr ContainerRow kContainers[] = {
    {Container::kRaw, "raw", ".raw", false, "the bytes alone (the default)"},
    {Container::kC, "c", ".h", true, "a C header of the bytes"},
    {Container::kCWords, "c-words", ".h", true, "a C header of 16- or 32-bit words, each a pixel's value"},
    {Container::kXbm, "xbm", ".xbm", true, "an XBM file (mono and mono-lsb; set bits dark)"},
    {Container::kLvgl9Bin, "lvgl9-bin", ".bin", false, "the GUI library's version 9 binary image"},
    {Container::kLvgl9C, "lvgl9-c", ".c", true, "its version 9 C source (lv_image_dsc_t)"},
    {Container::kLvgl8C, "lvgl8-c", ".c", true, "its version 8 C source (lv_img_dsc_t)"},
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
std::vector<std::uint8_t> ContainerPrefix(Container container, formats::RAWLayout layout, std::int32_t width,
                                          std::int32_t height);

}  // namespace conversion
