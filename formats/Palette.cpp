// SPDX-License-Identifier: MIT
#include "formats/Palette.h"

#include <algorithm>
#include <array>

namespace formats {

// Turns pixels into palette entries and byte-wide indices, then into packed rows. OwnColours
// gathers exact colours through a hash table and gives up at the first one too many;
// InFirstUseOrder brings an existing palette and its indices into the same first-use layout.
// PackIndices works on one row at a time, so it comes after the indices are final. Entries must
// not exceed 256, since an index is one byte.
bool OwnColours(const std::uint8_t* rgba, std::size_t count, unsigned entries, std::uint8_t* palette,
                std::uint8_t* indices) {
  std::fill_n(palette, 4 * static_cast<std::size_t>(entries), std::uint8_t{0});
  // The colours found so far in an open-addressed table of twice the
  // palette's largest size, so that no probe runs long.
  constexpr std::size_t kSlots = 512;
  std::array<std::uint32_t, kSlots> colours{};
  std::array<std::int16_t, kSlots> slotIndex;
  // -1 marks a free slot; the colour itself cannot, because 0 is a valid pixel (all four bytes 0).
  slotIndex.fill(-1);
  unsigned used = 0;
  std::uint32_t last = 0;
  std::uint8_t lastIndex = 0;
  bool haveLast = false;
  for (std::size_t i = 0; i < count; ++i, rgba += 4) {
    const std::uint32_t colour = std::uint32_t{rgba[0]} | std::uint32_t{rgba[1]} << 8 | std::uint32_t{rgba[2]} << 16 |
                                 std::uint32_t{rgba[3]} << 24;
    // Neighbours are mostly of one colour.
    if (haveLast && colour == last) {
      indices[i] = lastIndex;
      continue;
    }
    std::size_t slot = (colour * 0x9E3779B1u) >> 23;  // the top 9 bits: 0 to 511
    while (slotIndex[slot] >= 0 && colours[slot] != colour) slot = (slot + 1) % kSlots;
    if (slotIndex[slot] < 0) {
      // Checked only for a new colour, so a full palette still accepts pixels whose colours it
      // holds.
      if (used == entries) return false;
      colours[slot] = colour;
      slotIndex[slot] = static_cast<std::int16_t>(used);
      std::uint8_t* entry = palette + 4 * static_cast<std::size_t>(used);
      entry[0] = rgba[2];
      entry[1] = rgba[1];
      entry[2] = rgba[0];
      entry[3] = rgba[3];
      ++used;
    }
    last = colour;
    lastIndex = static_cast<std::uint8_t>(slotIndex[slot]);
    haveLast = true;
    indices[i] = lastIndex;
  }
  return true;
}

void InFirstUseOrder(std::uint8_t* palette, unsigned entries, std::uint8_t* indices, std::size_t count) {
  // Built apart from the palette, whose old entries are still being read in the loop.
  std::array<std::uint8_t, std::size_t{4} * 256> ordered{};
  std::array<std::int16_t, 256> renumbered;
  renumbered.fill(-1);
  unsigned used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t index = indices[i];
    if (renumbered[index] < 0) {
      // Its colour's entry, where an entry used before has that colour.
      const std::uint8_t* entry = palette + 4 * static_cast<std::size_t>(index);
      // Equal entries merge: if 7 and 3 hold one colour and are used first, both become 0.
      unsigned k = 0;
      while (k < used && !std::equal(entry, entry + 4, ordered.begin() + 4 * static_cast<std::ptrdiff_t>(k))) ++k;
      if (k == used) std::copy_n(entry, 4, ordered.begin() + 4 * static_cast<std::ptrdiff_t>(used++));
      renumbered[index] = static_cast<std::int16_t>(k);
    }
    indices[i] = static_cast<std::uint8_t>(renumbered[index]);
  }
  std::copy_n(ordered.begin(), 4 * static_cast<std::size_t>(entries), palette);
}

void PackIndices(const std::uint8_t* indices, std::size_t width, unsigned bits, std::uint8_t* dst) {
  if (bits == 8) {
    std::copy_n(indices, width, dst);
    return;
  }
  const unsigned perByte = 8 / bits;
  for (std::size_t x = 0; x < width; x += perByte) {
    unsigned byte = 0;
    // A short last group leaves its low bits 0: at 2 bits, indices 1, 2, 3 give 0x40 | 0x20 | 0x0C
    // = 0x6C.
    const std::size_t n = std::min<std::size_t>(perByte, width - x);
    for (std::size_t k = 0; k < n; ++k) byte |= unsigned{indices[x + k]} << (8 - bits * (k + 1));
    *dst++ = static_cast<std::uint8_t>(byte);
  }
}

}  // namespace formats
