// SPDX-License-Identifier: MIT
#pragma once
// A GUI library's image files (LVGL): the version 9 binary file (a 12-byte
// header, then the pixels' bytes) and C source (an lv_image_dsc_t), and the
// version 8 C source (an lv_img_dsc_t) for its true-colour formats. The
// pixels' bytes are the RAW file's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/CArray.h"
#include "formats/RAWLayout.h"

namespace formats {

// The version 9 colour format (lv_color_format_t) a pixel format is, by
// its name and value; nullopt for one the library does not name.
struct LvglColorFormat {
  const char* name;  // LV_COLOR_FORMAT_...
  std::uint8_t value;
};
std::optional<LvglColorFormat> Lvgl9ColorFormat(RAWLayout layout);

// The 12 bytes of a version 9 binary file's header for a W x H picture:
// its magic, colour format, flags (0), width, height and stride, each
// little-endian. Raises rtl::Error where a field cannot hold its value.
std::array<std::uint8_t, 12> Lvgl9BinHeader(RAWLayout layout, std::int32_t width, std::int32_t height);

// The version 9 C source: the bytes as NAME_map, and the descriptor NAME.
// Raises rtl::Error as Lvgl9BinHeader does.
CText Lvgl9SourceText(const CPicture& picture);

// The version 8 form a pixel format is, where it has one: its colour
// format (lv_img_cf_t) and the LV_COLOR_DEPTH and LV_COLOR_16_SWAP the
// library must be built with to read its true colour as this format.
struct Lvgl8Form {
  const char* name;  // LV_IMG_CF_...
  unsigned depth;
  bool swap;
};
std::optional<Lvgl8Form> Lvgl8FormOf(RAWLayout layout);
CText Lvgl8SourceText(const CPicture& picture);

}  // namespace formats
