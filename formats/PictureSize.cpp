#include "formats/PictureSize.h"

#include <limits>
#include <string>

namespace formats {

std::int32_t CheckedPictureBytes(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel,
                                 std::int32_t header) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 0 || height < 0)
    throw PictureSizeError("The picture size " + size + " is not valid: width and height must not be negative");
  // Both factors are below 2^31 and bytesPerPixel is small, so the product
  // fits 64 bits exactly.
  const std::int64_t bytes =
      std::int64_t{header} + std::int64_t{bytesPerPixel} * std::int64_t{width} * std::int64_t{height};
  if (bytes > std::numeric_limits<std::int32_t>::max())
    throw PictureSizeError("A " + size + " picture is too large: it needs " + std::to_string(bytes) +
                           " bytes, more than 2147483647");
  return static_cast<std::int32_t>(bytes);
}

}  // namespace formats
