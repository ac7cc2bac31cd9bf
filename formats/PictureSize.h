// SPDX-License-Identifier: MIT
#pragma once
// Size checks shared by the formats: a picture is handled only when its width
// and height are not negative and its byte count fits a signed 32-bit count.

#include <cstdint>

#include "formats/BmpHeader.h"
#include "rtl/Errors.h"

namespace formats {

class PictureSizeError : public rtl::Error {
 public:
  using rtl::Error::Error;
};

// header + bytesPerPixel * width * height, computed without overflow; raises
// PictureSizeError when a size is negative or the count exceeds 2147483647.
std::int32_t CheckedPictureBytes(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                                 std::int32_t header);

// The size 54 + 4 * W * H of the 32-bit BMP file the converter writes;
// raises PictureSizeError for a negative size or one that does not fit a
// signed 32-bit count.
inline std::int32_t BMPFileSize(std::int32_t width, std::int32_t height) {
  constexpr std::int32_t kPixelBytes = 4;
  return CheckedPictureBytes(width, height, kPixelBytes, static_cast<std::int32_t>(bmp::kInfoHeaderEnd));
}

}  // namespace formats
