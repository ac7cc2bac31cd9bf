// SPDX-License-Identifier: MIT
#pragma once
// What --inspect says of a file: for a picture, its type, size, alpha,
// colours; for any other file, taken as RAW, the sizes and formats it could
// hold, likeliest first, and how sure the guess is.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/Options.h"
#include "formats/RAWGuess.h"

namespace cli {

// The report on the file at `path` (several lines, each ended); raises
// rtl::Error where it cannot be read.
std::string InspectFile(const std::string& path, const Options& options);

// `options` for the RAW file at `path` under -s auto or --format auto: its
// guessed size and format put in (the format given, or the default, unless
// --format auto), and `said` set to what was guessed.
// Raises rtl::Error, listing the likeliest candidates, where the guess is
// not clear, or where a common panel's size read after a header is
// clearly smoother (the file is converted from its first byte).
Options WithGuessedSize(const Options& options, const std::string& path, std::string& said);

// The likeliest candidates as "176 x 220 rgb565be, 220 x 176 rgb565be or
// ..." (at most `count`).
std::string CandidateList(const formats::RAWGuess& guess, std::size_t count);

}  // namespace cli
