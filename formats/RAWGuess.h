// SPDX-License-Identifier: MIT
#pragma once
// Guessing a RAW file's size and pixel format from its bytes, which do not
// hold them: every width and height whose pixels fill the file exactly, in
// each format of whole bytes, ranked by how alike each pixel is to the one
// beside it and the one above it when read so. A picture read at its own
// width and format has rows that follow each other; read at another, a row
// lands beside pixels of another part of the picture, and read in another
// format or byte order its levels jump from pixel to pixel.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PixelFormats.h"

namespace formats {

// What a file's name says of its picture: "logo_176x220.raw" its size,
// "screen-240x320-rgb565le.bin" its format too.
struct NamedSize {
  std::int32_t width = 0, height = 0;  // 0 where the name holds no size
  std::optional<RAWLayout> layout;
};
NamedSize SizeInName(std::string_view path);

// The display a size is common for ("2.4-3.2 inch panels (ILI9341,
// ST7789)"), either way round; nullptr for another size.
const char* PanelOfSize(std::int32_t width, std::int32_t height);

// A common panel's size that a file holds with bytes over (a header before
// the pixels, or a tail after them), in pixels of `pixelBytes` bytes.
struct PanelFit {
  std::int32_t width = 0, height = 0;
  std::size_t pixelBytes = 0;
  std::uint64_t over = 0;  // the bytes left over
};
// Those of a file of `fileBytes` bytes with no more than an eighth of it
// over, fewest bytes over first.
std::vector<PanelFit> PanelsHeldWithBytesOver(std::uint64_t fileBytes);

struct SizeCandidate {
  std::int32_t width = 0, height = 0;
  RAWLayout layout{};
  // How far its neighbours are apart against pixels taken at random (0:
  // every pixel as its neighbours; about 1: no more alike than any two);
  // the lower, the likelier.
  double roughness = 0;
  bool named = false;  // the size the file's name gives
};

struct RAWGuess {
  // Every candidate, likeliest first: the named size first where it fills
  // the file; each size in each format whose fixed bits the file keeps.
  std::vector<SizeCandidate> candidates;
  // Whether the first is clearly the picture's: its roughness well below
  // any other size's and any other format's but one that reads alike
  // (below), and
  // the pixels alike enough to be a picture at all.
  bool clear = false;
  // How many times rougher the next other candidate is than the first.
  double margin = 0;
  // Why there is no clear guess, in words ("no size and format makes
  // rows that follow each other: it reads as noise"), or "".
  std::string doubt;
  // The other formats that read exactly as the first at its size (the
  // bytes cannot tell them apart: red and blue exchanged, or alpha and an
  // unused byte where every pixel is opaque).
  std::vector<RAWLayout> alike;
};

// Only candidates of at least this many pixels a side are ranked.
inline constexpr std::int32_t kGuessSmallestSide = 4;
// Only the file's first this many bytes are read for the ranking.
inline constexpr std::size_t kGuessSampleBytes = std::size_t{64} << 20;

// Ranks the sizes of a file of `fileBytes` bytes whose first bytes are
// `start` (at most kGuessSampleBytes are looked at): in `layout` alone
// where given, else in every format of whole bytes; a size the name gives
// (`named`) first where it fills the file.
RAWGuess GuessRAW(std::span<const std::uint8_t> start, std::uint64_t fileBytes, const NamedSize& named = {},
                  std::optional<RAWLayout> layout = std::nullopt);

// The guess for a file that a common panel's picture fills but for a
// header (PanelsHeldWithBytesOver): the file read after the header, where
// that is a clear guess of its own and 1.5 times as smooth as the guess
// `exact` made of the whole file, the fewest bytes over first; nullopt
// otherwise, and where a size the file's name gives fills it. `file` holds
// the file's first bytes, at least the header.
struct HeaderGuess {
  std::uint64_t header = 0;  // the bytes skipped
  RAWGuess guess;            // of the rest
};
std::optional<HeaderGuess> GuessAfterHeader(std::span<const std::uint8_t> file, std::uint64_t fileBytes,
                                            const RAWGuess& exact, std::optional<RAWLayout> layout = std::nullopt);

// Whether the guess can be made in `layout` (a format of whole bytes).
constexpr bool GuessableFormat(const PixelFormat& format) {
  return format.packing == Packing::kWholeBytes && format.PixelBytes() >= 1;
}

}  // namespace formats
