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
#include <vector>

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
// (`stride`: the rows' bytes where they are padded, 0 for the format's.)
std::array<std::uint8_t, 12> Lvgl9BinHeader(RAWLayout layout, std::int32_t width, std::int32_t height,
                                            std::uint16_t flags = 0, std::size_t stride = 0);

// The version 9 C source: the bytes as NAME_map, and the descriptor NAME.
// Raises rtl::Error as Lvgl9BinHeader does.
CText Lvgl9SourceText(const CPicture& picture);

// The compressed form of a version 9 binary image (its header's flag
// 0x0008, LV_IMAGE_FLAGS_COMPRESSED): after the header, lv_image_compressed_t's
// method (1 RLE, 2 LZ4), compressed and decompressed sizes, 32 bits each,
// little-endian, then the compressed bytes.
enum class LvglCompression : std::uint32_t { kNone = 0, kRle = 1, kLz4 = 2 };
std::array<std::uint8_t, 12> Lvgl9CompressedHeader(LvglCompression method, std::size_t compressed,
                                                   std::size_t decompressed);
// The header's flags word with the compressed flag.
constexpr std::uint16_t kLvglCompressedFlag = 0x0008;

// The library's RLE of `count` bytes in blocks of `block` bytes (its
// lv_rle_decompress: a control byte, its top bit set for that many
// blocks as they are, else that many repeats of the one block after it; a
// last block of fewer bytes padded with 0) and the block a format's bytes
// are taken in (2 for RGB565A8, else its bits rounded up to bytes).
std::vector<std::uint8_t> LvglRle(const std::uint8_t* bytes, std::size_t count, unsigned block);
unsigned LvglRleBlock(RAWLayout layout);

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
