// SPDX-License-Identifier: MIT
#pragma once
// The command line of pixolet-convert.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/PictureTypes.h"
#include "formats/ColorValue.h"
#include "formats/Dither.h"
#include "formats/RAWLayout.h"

namespace cli {

// The name that stands for standard input (as a FILE) or output (as -o).
inline constexpr const char* kStandardStream = "-";

struct Options {
  std::optional<std::int32_t> width, height;               // -s WIDTHxHEIGHT, for RAW inputs; both at least 1
  std::optional<std::string> output;                       // -o: the one input's output file, or "-"
  std::optional<std::string> folder;                       // -d: where the outputs go
  std::optional<conversion::PictureType> from;             // --from: the type of standard input
  std::optional<conversion::PictureType> to;               // --to: what RAW inputs are written as (BMP or PNG)
  formats::ColorValue background = 0;                      // --background: what transparent pixels are laid over
  formats::Dither dither = formats::Dither::kNone;         // --dither: of RAW outputs
  formats::RAWLayout layout = formats::kDefaultRAWLayout;  // --format (or --layout): of RAW inputs and outputs
  bool cArray = false;                                     // --c-array: outputs are C headers
  std::optional<std::string> arrayName;                    // --name: the headers' array name
  std::optional<std::uint64_t> maxPixels;                  // --max-pixels: the most a picture may have
  unsigned jobs = 0;                                       // -j: threads; 0 for one per core
  bool quiet = false;                                      // -q
  unsigned threshold = 128;                                // --threshold: where a 1-bit format's pixels turn on
  bool invert = false;                                     // --invert: a grey or 1-bit format's levels turned over
  bool nearest = false;                                    // --round nearest: each channel's nearest level
  bool help = false, version = false, formats = false;
  std::vector<std::string> files;
};

// Raised for a command line that cannot be run; its text says why, naming
// the option or the file at fault, on one line.
struct UsageError {
  std::string what;
};

// The options whose value may come as the next argument, which ParseOptions
// takes as that value whatever it holds.
inline constexpr std::string_view kOptionsWithValues[] = {
    "-s",      "-o",       "-d",     "-j",     "--format", "--layout",     "--threshold",
    "--round", "--dither", "--name", "--from", "--to",     "--background", "--max-pixels"};

// Reads argv[1..]; raises UsageError.
Options ParseOptions(int argc, const char* const* argv);

// Whether the outputs are C headers: with --c-array, or an -o ending in .h.
bool WritesHeaders(const Options& options);

// The text --help prints.
const std::string& Usage();
// The table --formats prints.
std::string FormatsTable();

}  // namespace cli
