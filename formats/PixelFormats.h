// SPDX-License-Identifier: MIT
#pragma once
// The pixel formats the converter writes and reads as RAW, in one table:
// each one's name, bits a pixel, channels (high bits first), byte order,
// alpha and packing. The options' names, the help, the messages, the C
// header's macros and the tests' lists all come from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formats {

// A RAW file's pixel format, by its row in the table below.
enum class RAWLayout { kRGB565BE, kRGB565LE, kBGR565BE, kBGR565LE };

// How a row's pixels lie in its bytes.
enum class Packing {
  kWholeBytes,    // each pixel one or more whole bytes
  kPixelsInByte,  // several pixels to a byte, the first in the high bits
  kPlanes,        // each channel a plane of its own
};

// One channel of a pixel: which ('r', 'g', 'b', 'a', or 'y' for grey) and
// how many bits it takes.
struct ChannelBits {
  char channel;
  std::uint8_t bits;
};

struct PixelFormat {
  RAWLayout layout;
  const char* name;   // as --layout takes it
  const char* note;   // the help's words beside the name, or ""
  std::uint8_t bits;  // a pixel
  std::uint8_t channelCount;
  std::array<ChannelBits, 4> channels;  // from the high bits down
  bool bigEndian;                       // a word's high byte first
  Packing packing;

  constexpr bool HasAlpha() const {
    for (std::size_t i = 0; i < channelCount; ++i)
      if (channels[i].channel == 'a') return true;
    return false;
  }
  // The bits of channel 'r', 'g' or 'b' (0 where the format has none).
  constexpr unsigned BitsOf(char channel) const {
    for (std::size_t i = 0; i < channelCount; ++i)
      if (channels[i].channel == channel) return channels[i].bits;
    return 0;
  }
  // The bytes of a row of `width` pixels.
  constexpr std::size_t RowBytes(std::size_t width) const { return (width * bits + 7) / 8; }
};

inline constexpr std::array<PixelFormat, 4> kPixelFormats{{
    {RAWLayout::kRGB565BE,
     "rgb565be",
     "the default",
     16,
     3,
     {{{'r', 5}, {'g', 6}, {'b', 5}}},
     true,
     Packing::kWholeBytes},
    {RAWLayout::kRGB565LE, "rgb565le", "", 16, 3, {{{'r', 5}, {'g', 6}, {'b', 5}}}, false, Packing::kWholeBytes},
    {RAWLayout::kBGR565BE, "bgr565be", "", 16, 3, {{{'b', 5}, {'g', 6}, {'r', 5}}}, true, Packing::kWholeBytes},
    {RAWLayout::kBGR565LE,
     "bgr565le",
     "blue in the high bits",
     16,
     3,
     {{{'b', 5}, {'g', 6}, {'r', 5}}},
     false,
     Packing::kWholeBytes},
}};

// The table's row for `layout`.
constexpr const PixelFormat& FormatOf(RAWLayout layout) {
  for (const PixelFormat& f : kPixelFormats)
    if (f.layout == layout) return f;
  return kPixelFormats[0];
}

// Every format's name joined: "rgb565be, rgb565le, bgr565be, bgr565le", or
// with `last` before the last one ("rgb565be, rgb565le, bgr565be or
// bgr565le").
std::string PixelFormatNames(std::string_view last = ", ");

}  // namespace formats
