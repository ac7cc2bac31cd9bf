// SPDX-License-Identifier: MIT
#pragma once
// Dithering for outputs of fewer bits a channel (5-6-5): each pixel's
// colour is moved to one whose truncation is the level a dithering method
// picks, so that a region's average colour, with each level read back as 8
// bits by bit replication, stays the source's instead of falling up to 7
// levels short. Deterministic: the same picture always gives the same
// levels.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/ColorSurface.h"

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

// Dithering of one picture's rows, each once, top down, in place: the
// levels each 8-bit value and threshold (ordered) or each value with the
// errors carried into it (diffusion) give are worked out once, in tables,
// so that a pixel costs a few lookups.
class Ditherer {
 public:
  // `threads`: how many may share the diffusion of a band of rows (1: the
  // caller's alone).
  Ditherer(Dither method, std::int32_t width, const DitherLevels& levels = {}, unsigned threads = 1);
  // Row y of the picture, `width` pixels (the top bytes not read, left 0).
  void Row(ColorValue* row, std::int32_t y);
  // Rows y .. y + count - 1, `stride` values apart, the next ones of the
  // picture: with diffusion on several threads, each row a pixel chunk
  // behind the one above it, the bytes those of Row for each in turn.
  void Rows(ColorValue* rows, std::size_t stride, std::int32_t count, std::int32_t y);

 private:
  void Ordered(ColorValue* row, std::int32_t y) const;
  // One row's diffusion from the errors `here` carried into it, leaving
  // those for the row below in `next`; where `above` is given, each chunk
  // of pixels waits until the row above has done the pixels it needs, and
  // `done` says how far this one has got.
  void Diffused(ColorValue* row, const int* here, int* next, const std::atomic<std::int32_t>* above,
                std::atomic<std::int32_t>* done) const;

  Dither method_;
  std::int32_t width_;
  // Ordered: for each channel, threshold and value, the value that
  // truncates to the level picked.
  std::vector<std::uint8_t> ordered_;
  // Diffusion: for each channel and wanted value in 16ths (0 to 255 x 16),
  // the level's value in 16ths and the value that truncates to it.
  struct Pick {
    std::uint16_t value16;
    std::uint8_t truncating;
  };
  std::vector<Pick> picks_;
  std::vector<int> here_, next_;  // errors in 16ths for this row and the next
  unsigned threads_;
};

// Dithers every pixel of `picture` for 5-6-5 in place; kNone leaves it.
void DitherFor565(ColorSurface& picture, Dither method);

}  // namespace formats
