// SPDX-License-Identifier: MIT
#pragma once
// Dithering for outputs of fewer bits a channel (5-6-5): each pixel's
// colour is moved to one whose truncation is the level a dithering method
// picks, so that a region's average colour, with each level read back as 8
// bits by bit replication, stays the source's instead of falling up to 7
// levels short. Deterministic: the same picture always gives the same
// levels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/ColorSurface.h"
#include "formats/PixelFormats.h"

namespace rtl {
class Worker;
}  // namespace rtl

namespace formats {

enum class Dither {
  kNone,       // plain truncation, as the window writes
  kOrdered,    // an 8 x 8 Bayer threshold: no pattern moves from a change elsewhere
  kDiffusion,  // Floyd-Steinberg error diffusion, row by row
};

// "none", "ordered" or "diffusion"; nullopt for any other name.
std::optional<Dither> DitherNamed(const std::string& name);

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
  ~Ditherer();
  Ditherer(Ditherer&&) noexcept = default;
  Ditherer& operator=(Ditherer&&) noexcept = default;
  // Row y of the picture, `width` pixels (the top bytes not read, left 0).
  void Row(ColorValue* row, std::int32_t y);
  // Rows y .. y + count - 1, `stride` values apart, the next ones of the
  // picture: with diffusion on up to three threads (a channel each), the
  // bytes those of Row for each in turn.
  void Rows(ColorValue* rows, std::size_t stride, std::int32_t count, std::int32_t y);

 private:
  void Ordered(ColorValue* row, std::int32_t y) const;
  // Diffuses `count` rows, `stride` values apart, on up to `threads`
  // threads, one channel to a thread.
  void Diffused(ColorValue* rows, std::size_t stride, std::int32_t count, unsigned threads);
  // Diffuses channel i (0 red, 1 green, 2 blue) of the rows, each row's
  // values that truncate to the levels picked left at `levels`, `width`
  // bytes a row.
  void Channel(std::size_t i, const ColorValue* rows, std::size_t stride, std::int32_t count, std::uint8_t* levels);

  Dither method_;
  std::int32_t width_;
  // Ordered: for each channel, threshold and value, the value that
  // truncates to the level picked.
  std::vector<std::uint8_t> ordered_;
  // Diffusion: for each channel and wanted value in 16ths, the value that
  // truncates to the level picked and the shares of its error carried on
  // (the error being whole 16ths: what the pixel wanted, held within 0 to
  // 255 x 16, less the level's value). The table reaches `margin_` 16ths
  // past either end, where it repeats its end's pick, so that the clamp
  // costs a pixel nothing: the shares a pixel is given never pass the
  // largest error.
  // The share to the next pixel, which that pixel waits for, has a table
  // of its own: small enough to stay in the nearest cache.
  struct Pick {
    std::int16_t belowLeft;  // 3/16, below the one before
    std::int16_t below;      // 5/16, below this one
    std::int8_t belowRight;  // 1/16, below the next one
    std::uint8_t truncating;
  };
  std::vector<Pick> picks_;
  std::vector<std::int16_t> rights_;  // 7/16, to the next pixel
  int margin_ = 0;
  std::size_t span_ = 0;              // entries for one channel
  std::vector<int> errors_[3];        // each channel's errors in 16ths, carried down
  std::vector<std::uint8_t> levels_;  // the values picked, a channel at a time
  // The threads that diffuse the last channels of each band, kept for the
  // whole picture (as the stages' threads are); made at the first band
  // shared.
  std::vector<std::unique_ptr<rtl::Worker>> crew_;
  unsigned threads_;
};

// Dithers every pixel of `picture` for 5-6-5 in place; kNone leaves it.
void DitherFor565(ColorSurface& picture, Dither method);

}  // namespace formats
