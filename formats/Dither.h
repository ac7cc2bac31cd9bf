// SPDX-License-Identifier: MIT
#pragma once
// Dithering for outputs of fewer bits a channel (5-6-5): each pixel's
// colour is moved to one whose truncation is the level a dithering method
// picks, so that a region's average colour, with each level read back as 8
// bits by bit replication, stays the source's instead of falling up to 7
// levels short. Deterministic: the same picture always gives the same
// levels.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/MemorySurface.h"

namespace formats {

enum class Dither {
  kNone,       // plain truncation, as the window writes
  kOrdered,    // an 8 x 8 Bayer threshold: no pattern moves from a change elsewhere
  kDiffusion,  // Floyd-Steinberg error diffusion, row by row
};

// "none", "ordered" or "diffusion"; nullopt for any other name.
std::optional<Dither> DitherNamed(const std::string& name);

// The 8-bit value that a `bits`-bit level stands for: its bits replicated
// (31 -> 255, 16 -> 132 for 5 bits).
constexpr unsigned LevelValue(unsigned level, unsigned bits) {
  return (level << (8 - bits)) | (level >> (2 * bits - 8));
}

// The bits of red, green and blue an output keeps.
struct DitherLevels {
  unsigned bits[3] = {5, 6, 5};
};

// Ordered dithering of one row, row `y` of its picture, in place: each
// pixel's threshold depends on its place alone.
void DitherRowOrdered(ColorValue* row, std::int32_t width, std::int32_t y, const DitherLevels& levels = {});

// Error diffusion of the picture's next row, in place: `here` holds the
// errors carried into this row, `next` (cleared here) gets those for the
// next; each has 3 x (width + 2) entries. The caller swaps them after.
void DiffuseRow(ColorValue* row, std::int32_t width, const DitherLevels& levels, std::vector<int>& here,
                std::vector<int>& next);

// Dithers every pixel of `picture` for 5-6-5 in place; kNone leaves it.
void DitherFor565(MemorySurface& picture, Dither method);

}  // namespace formats
