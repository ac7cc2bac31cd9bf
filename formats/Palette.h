// SPDX-License-Identifier: MIT
#pragma once
// The indexed formats' bytes: a palette of 2^bits entries, each 4 bytes
// (blue, green, red, alpha), then the picture's indices packed from the
// high bits, each row padded to a byte. A picture whose own colours fit
// the palette keeps them exactly.

#include <cstddef>
#include <cstdint>

#include "formats/ColorValue.h"

namespace formats {

// A palette entry as a colour value, its alpha in the top byte.
inline ColorValue PaletteColour(const std::uint8_t* palette, std::uint32_t index) {
  const std::uint8_t* entry = palette + 4 * static_cast<std::size_t>(index);
  return MakeColor(entry[2], entry[1], entry[0]) | (std::uint32_t{entry[3]} << 24);
}

// The colours of `count` pixels of red, green, blue and alpha bytes at
// `rgba` as at most `entries` palette entries (4 bytes each at `palette`,
// those not used 0), in the order they first come, and each pixel's index
// at `indices`, a byte a pixel; false, with the indices partly written,
// where the pixels have more colours than that.
bool OwnColours(const std::uint8_t* rgba, std::size_t count, unsigned entries, std::uint8_t* palette,
                std::uint8_t* indices);

// A palette of `entries` made for `count` pixels' `indices` laid out as
// OwnColours lays out the pixels' colours: the entries in the order the
// pixels first use them, each colour once, those not used 0; the indices
// renumbered to match.
void InFirstUseOrder(std::uint8_t* palette, unsigned entries, std::uint8_t* indices, std::size_t count);

// A row of `width` indices, a byte each, packed `bits` to an index from
// the high bits at `dst`, its padding 0.
void PackIndices(const std::uint8_t* indices, std::size_t width, unsigned bits, std::uint8_t* dst);

}  // namespace formats
