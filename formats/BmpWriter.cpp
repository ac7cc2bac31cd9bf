/*
 * Builds the header of a 32-bit-per-pixel BMP in a zeroed byte array, storing each number
 * little-endian at its fixed offset, whatever the machine's own byte order.
 */
#include "formats/BmpWriter.h"

namespace formats {

BMPHeader BuildBMPHeader(std::int32_t width, std::int32_t height, std::int32_t fileSize) {
  BMPHeader h{};  // every field not set below is zero
  h[0] = 'B';
  h[1] = 'M';
  StoreLE32(&h[2], static_cast<std::uint32_t>(fileSize));
  StoreLE32(&h[10], kBMPHeaderSize);
  StoreLE32(&h[14], 40);
  StoreLE32(&h[18], static_cast<std::uint32_t>(width));
  StoreLE32(&h[22], static_cast<std::uint32_t>(height));
  StoreLE16(&h[26], 1);
  StoreLE16(&h[28], 32);
  StoreLE32(&h[38], kBMPPixelsPerMetre);
  StoreLE32(&h[42], kBMPPixelsPerMetre);
  return h;
}

}  // namespace formats
