// SPDX-License-Identifier: MIT
#pragma once
// The width and height of a BMP file held in memory, read from its header
// alone, without decoding it.

#include <cstddef>
#include <cstdint>

namespace formats {

// The bytes the probe needs: the file header and the smallest information
// header.
constexpr std::size_t kBMPProbeBytes = 26;

// Whether the bytes start with the "BM" of a BMP file.
constexpr bool HasBMPSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

struct PictureDims {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const PictureDims&, const PictureDims&) = default;
};

// Reads the signed 32-bit width and height at offsets 18 and 22, or the 16-bit
// ones at 18 and 20 of the 12-byte header kind; a negative (top-down) height
// gives its magnitude. A file too short for the fields raises InvalidGraphic.
PictureDims ProbeBMPSize(const std::uint8_t* data, std::size_t size);

}  // namespace formats
