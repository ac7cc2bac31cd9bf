// SPDX-License-Identifier: MIT
#include "formats/PictureSize.h"

#include <limits>
#include <string>

namespace formats {

std::int32_t CheckedPictureBytes(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                                 std::int32_t header) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 0 || height < 0)
    throw PictureSizeError("The picture size " + size + " is not valid: width and height must not be negative");
  // Every step is checked: 4 x (2^31 - 1)^2 alone comes within 2^34 of the
  // 64-bit range, and the header or a wider pixel would pass it.
  std::uint64_t bytes = 0;
  const bool overflows =
      __builtin_mul_overflow(std::uint64_t{static_cast<std::uint32_t>(width)}, static_cast<std::uint32_t>(height), &bytes) ||
      __builtin_mul_overflow(bytes, static_cast<std::uint64_t>(bytesPerPixel), &bytes) ||
      __builtin_add_overflow(bytes, static_cast<std::uint64_t>(header), &bytes);
  constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (overflows || bytes > kLimit)
    throw PictureSizeError("A " + size + " picture is too large: it needs " +
                           (overflows ? std::string() : std::to_string(bytes) + " bytes, ") + "more than 2147483647" +
                           (overflows ? " bytes" : ""));
  return static_cast<std::int32_t>(bytes);
}

}  // namespace formats
