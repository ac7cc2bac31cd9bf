// SPDX-License-Identifier: MIT
#pragma once
// Where each stored pixel of a picture lands as the picture is shown, by
// the orientation that EXIF and TIFF tags give alike (1 to 8: the stored
// rows are the shown rows for 1 to 4, the shown columns for 5 to 8).

#include <cstdint>

namespace conversion::codecs {

// Where the stored pixel (x, y) of a W x H picture lands, as orientation
// `orientation` turns it; any value outside 1 to 8 leaves it where it is.
struct Turn {
  int orientation;
  std::int32_t w, h;
  // Whether the shown picture is H x W.
  bool Sideways() const noexcept { return orientation >= 5 && orientation <= 8; }
  void Place(std::int32_t x, std::int32_t y, std::int32_t& ox, std::int32_t& oy) const noexcept {
    switch (orientation) {
      case 2:
        ox = w - 1 - x;
        oy = y;
        break;
      case 3:
        ox = w - 1 - x;
        oy = h - 1 - y;
        break;
      case 4:
        ox = x;
        oy = h - 1 - y;
        break;
      case 5:
        ox = y;
        oy = x;
        break;
      case 6:
        ox = h - 1 - y;
        oy = x;
        break;
      case 7:
        ox = h - 1 - y;
        oy = w - 1 - x;
        break;
      case 8:
        ox = y;
        oy = w - 1 - x;
        break;
      default:
        ox = x;
        oy = y;
        break;
    }
  }
};

}  // namespace conversion::codecs
