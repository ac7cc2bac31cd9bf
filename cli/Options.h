// SPDX-License-Identifier: MIT
#pragma once
// The command line of pixolet-convert.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/Containers.h"
#include "conversion/PictureTypes.h"
#include "formats/ColorValue.h"
#include "formats/Dither.h"
#include "formats/LvglImage.h"
#include "formats/RAWLayout.h"

namespace cli {

// The name that stands for standard input (as a FILE) or output (as -o).
inline constexpr const char* kStandardStream = "-";

struct Options {
  std::optional<std::int32_t> width, height;               // -s WIDTHxHEIGHT, for RAW inputs; both at least 1
  bool sizeAuto = false;                                   // -s auto: each RAW input's size guessed from its bytes
  bool formatAuto = false;                                 // --format auto: each RAW input's format guessed too
  bool inspect = false;                                    // --inspect: what each file holds, printed
  std::optional<std::string> output;                       // -o: the one input's output file, or "-"
  std::optional<std::string> folder;                       // -d: where the outputs go
  std::optional<conversion::PictureType> from;             // --from: the type of standard input
  std::optional<conversion::PictureType> to;               // --to: what RAW inputs are written as (BMP or PNG)
  formats::ColorValue background = 0;                      // --background: what transparent pixels are laid over
  formats::Dither dither = formats::Dither::kNone;         // --dither: of RAW outputs
  formats::RAWLayout layout = formats::kDefaultRAWLayout;  // --format (or --layout): of RAW inputs and outputs
  bool cArray = false;                                     // --c-array: outputs are C headers
  std::optional<conversion::Container> container;          // --container (or --for): what the bytes are written as
  std::string attribute;                                   // --c-attribute: between an array's declarator and bytes
  bool formatGiven = false;                                // whether --format (or --layout) was given
  bool presets = false;                                    // --for list
  std::optional<std::string> depfile;                      // --depfile: a Make rule of the outputs' inputs
  std::optional<std::string> bundle;                       // --c-bundle: one header of the batch's headers
  formats::LvglCompression compression = formats::LvglCompression::kNone;  // --compress
  unsigned align = 1;  // --align: the GUI library's image rows padded to a multiple of this many bytes
  std::optional<std::string> preview, compare;  // --preview, --compare: PNGs of what the panel shows
  std::optional<std::string> arrayName;         // --name: the headers' array name
  std::optional<std::uint64_t> maxPixels;       // --max-pixels: the most a picture may have
  unsigned jobs = 0;                            // -j: threads; 0 for one per core
  bool quiet = false;                           // -q
  unsigned threshold = 128;                     // --threshold: where a 1-bit format's pixels turn on
  bool invert = false;                          // --invert: a grey or 1-bit format's levels turned over
  bool nearest = false;                         // --round nearest: each channel's nearest level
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
    "-s",       "-o",        "-d",         "-j",         "--format",     "--layout",     "--threshold", "--round",
    "--dither", "--name",    "--from",     "--to",       "--background", "--max-pixels", "--container", "--c-attribute",
    "--for",    "--depfile", "--c-bundle", "--compress", "--align",      "--preview",    "--compare"};

// Reads argv[1..]; raises UsageError.
Options ParseOptions(int argc, const char* const* argv);

// What the outputs' bytes are written as: --container's (or --for's)
// choice, a C header with --c-array, else by -o's ending (.h a C header,
// .xbm an XBM file, .bin with a format the GUI library names other than
// the default its binary image), else a RAW file.
conversion::Container ContainerOf(const Options& options);
// Whether the outputs are C text (headers, XBM, the GUI library's C
// source), under array names.
bool WritesHeaders(const Options& options);

// The text --help prints.
const std::string& Usage();
// The table --formats prints.
std::string FormatsTable();

}  // namespace cli
