// SPDX-License-Identifier: MIT
#include "formats/BMPWriter.h"

#include "formats/BMPHeader.h"

namespace formats {

BMPHeader BuildBMPHeader(std::int32_t width, std::int32_t height, std::int32_t fileSize) {
  // The compression field stays zero, which marks the pixels as uncompressed.
  BMPHeader h{};  // every field not set below is zero
  h[bmp::kType] = 'B';
  h[bmp::kType + 1] = 'M';
  StoreLE32(&h[bmp::kFileSize], static_cast<std::uint32_t>(fileSize));
  StoreLE32(&h[bmp::kOffBits], kBMPHeaderSize);
  // The information header's own size leaves out the file header: 54 - 14 = 40.
  StoreLE32(&h[bmp::kInfoSize], bmp::kInfoHeaderEnd - bmp::kFileHeaderSize);
  StoreLE32(&h[bmp::kWidth], static_cast<std::uint32_t>(width));
  // A positive height declares the rows bottom-up, the order in which SaveAsBMP writes them.
  StoreLE32(&h[bmp::kHeight], static_cast<std::uint32_t>(height));
  StoreLE16(&h[bmp::kPlanes], 1);
  StoreLE16(&h[bmp::kBitCount], 32);
  StoreLE32(&h[bmp::kXPelsPerMeter], kBMPPixelsPerMetre);
  StoreLE32(&h[bmp::kYPelsPerMeter], kBMPPixelsPerMetre);
  return h;
}

}  // namespace formats
