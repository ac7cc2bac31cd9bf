// SPDX-License-Identifier: MIT
#pragma once
// LZ4's block format (liblz4), in which the GUI library's compressed images
// hold their bytes (it reads them with LZ4_decompress_safe).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace conversion::codecs {

// `count` bytes compressed as one LZ4 block; raises rtl::Error where the
// build has no LZ4 or it fails.
std::vector<std::uint8_t> Lz4Block(const std::uint8_t* bytes, std::size_t count);

}  // namespace conversion::codecs
