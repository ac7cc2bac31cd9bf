// SPDX-License-Identifier: MIT
#pragma once
// One pixel's colour: red in bits 0-7, green in 8-15, blue in 16-23, the top
// byte zero (0x00BBGGRR).

#include <cstdint>

namespace formats {

using ColorValue = std::uint32_t;

constexpr ColorValue MakeColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr std::uint32_t RedOf(ColorValue c) { return c & 0xFFu; }
constexpr std::uint32_t GreenOf(ColorValue c) { return (c >> 8) & 0xFFu; }
constexpr std::uint32_t BlueOf(ColorValue c) { return (c >> 16) & 0xFFu; }

}  // namespace formats
