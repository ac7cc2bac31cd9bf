// SPDX-License-Identifier: MIT
#pragma once
// What the command line says of a RAW file longer than the size it was
// given: a size that leaves bytes over is more often a wrong size (a
// 64 x 48 file converted as 32 x 48 gives half of it) than a file with a
// tail.

#include <cstdint>
#include <string>

#include "formats/RAWLayout.h"

namespace cli {

// "uses 3,072 of its 6,144 bytes; it could be 64 x 48, 48 x 64, 96 x 32 or
// 32 x 96" for a file of `fileBytes` read as `width` x `height`, with the
// sizes (closest to square first) whose pixels, in `format`, fill it
// exactly; empty
// when the size uses the whole file.
std::string LongerRAWWarning(std::uint64_t fileBytes, std::int32_t width, std::int32_t height,
                             const formats::PixelFormat& format = formats::FormatOf(formats::kDefaultRAWLayout));

}  // namespace cli
