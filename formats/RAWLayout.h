// SPDX-License-Identifier: MIT
#pragma once
// The word layouts of RAW pictures: which channel holds the high five bits
// (red in RGB 5-6-5, blue in BGR 5-6-5) and which byte of the word comes
// first in the file (big-endian: the high one).

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/ByteOrder.h"
#include "formats/ColorValue.h"
#include "formats/PixelFormats.h"

namespace formats {

// The layout of every RAW file the window reads and writes.
inline constexpr RAWLayout kDefaultRAWLayout = RAWLayout::kRGB565BE;

// The layout's name in the pixel-format table ("rgb565be", ...).
const char* RAWLayoutName(RAWLayout layout);
// The layout of that name, in any letter case; nullopt for another name.
std::optional<RAWLayout> RAWLayoutNamed(std::string_view name);

// Whether a layout's words are big-endian, as the table says.
constexpr bool IsBigEndian(RAWLayout l) { return FormatOf(l).bigEndian; }

// A colour value with its red and blue channels exchanged.
constexpr ColorValue SwapRedBlue(ColorValue c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

// The 5-6-5 word at `p` in layout L, as the RGB word it stands for.
template <RAWLayout L>
inline std::uint16_t LoadWord(const std::uint8_t* p) {
  return IsBigEndian(L) ? LoadBE16(p) : LoadLE16(p);
}
// The word whose bytes in memory are `word` in layout L's byte order.
template <RAWLayout L>
constexpr std::uint16_t AsLayoutWord(std::uint16_t word) {
  return IsBigEndian(L) ? AsBE16(word) : AsLE16(word);
}
// Into a block of whole words, for the writers' pixel loops (ByteOrder.h).
template <RAWLayout L>
inline void StoreWord(std::uint16_t* p, std::uint16_t word) {
  if constexpr (IsBigEndian(L))
    StoreBE16(p, word);
  else
    StoreLE16(p, word);
}

namespace detail {
template <class F, std::size_t... I>
void WithLayoutOf(RAWLayout layout, F& f, std::index_sequence<I...>) {
  (void)((layout == kPixelFormats[I].layout ? (f.template operator()<kPixelFormats[I].layout>(), true) : false) || ...);
}
}  // namespace detail

// Calls f.template operator()<L>() with `layout` as the constant L, so that a
// pixel loop written once over L is built for each format of the table.
template <class F>
void WithLayout(RAWLayout layout, F&& f) {
  detail::WithLayoutOf(layout, f, std::make_index_sequence<kPixelFormats.size()>());
}

}  // namespace formats
