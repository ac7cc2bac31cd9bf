// SPDX-License-Identifier: MIT
#include "formats/RAW.h"

#include <string>

namespace formats {

// Compares the two byte counts alone; width and height serve just the message.
void CheckRAWBlock(std::size_t size, std::int32_t width, std::int32_t height, std::int32_t needed) {
  // An equal or larger block passes; `needed` must not be negative, as the cast would make it a
  // huge count.
  if (size >= static_cast<std::size_t>(needed)) return;
  throw PictureSizeError("The file holds " + std::to_string(size) + " bytes, but a " + std::to_string(width) + " x " +
                         std::to_string(height) + " RAW picture needs " + std::to_string(needed) + " bytes");
}

}  // namespace formats
