// SPDX-License-Identifier: MIT
#pragma once
// A palette made for a picture whose colours do not fit one: a library
// quantiser picks the entries and maps each pixel to one.

#include <cstdint>

namespace conversion::codecs {

// Picks at most `entries` (2 to 256) colours for the W x H pixels of red,
// green, blue and straight alpha bytes at `rgba`, written as 4-byte
// entries (blue, green, red, alpha) at `palette`, those not used 0; each
// pixel's index at `indices`, a byte a pixel, the errors diffused where
// `diffuse` says. Raises rtl::Error where the build has no quantiser or
// it fails.
void Quantise(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, unsigned entries, bool diffuse,
              std::uint8_t* palette, std::uint8_t* indices);

}  // namespace conversion::codecs
