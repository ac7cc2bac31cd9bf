// SPDX-License-Identifier: MIT
#pragma once
// The 16-bit RGB 5-6-5 word of a RAW pixel (red in the high bits) and the
// colour value it stands for.

#include <cstdint>

#include "formats/ColorValue.h"

namespace formats {

// The low bits of each channel stay zero: white decodes to 248, 252, 248.
constexpr ColorValue DecodeRAW(std::uint16_t w) {
  const std::uint32_t red = ((w >> 11) & 0x1Fu) << 3;
  const std::uint32_t green = ((w >> 5) & 0x3Fu) << 2;
  const std::uint32_t blue = (w & 0x1Fu) << 3;
  return red | (green << 8) | (blue << 16);
}

// Plain truncation of each channel to its top bits, no rounding.
constexpr std::uint16_t EncodeRAW(ColorValue c) {
  const std::uint32_t r5 = (c >> 3) & 0x1Fu;
  const std::uint32_t g6 = (c >> 10) & 0x3Fu;
  const std::uint32_t b5 = (c >> 19) & 0x1Fu;
  return static_cast<std::uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

}  // namespace formats
