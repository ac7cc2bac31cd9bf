// SPDX-License-Identifier: MIT
#pragma once
// What a picture file says of itself in its header and the structure
// around its pixels, for --inspect: its pixels' kind and depth, and how
// many frames (or pages) it holds. Read from the bytes alone, every field
// checked against them; nothing is decoded.

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/PictureTypes.h"

namespace conversion {

struct PictureFacts {
  std::string pixels;        // "8-bit RGB with alpha", "a palette of 4 bits", ...; "" where unknown
  std::uint64_t frames = 0;  // frames of an animation, pages of a TIFF; 0 where unknown
};

PictureFacts FactsOf(PictureType type, const std::uint8_t* data, std::size_t size);

}  // namespace conversion
