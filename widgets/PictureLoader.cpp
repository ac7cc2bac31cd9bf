// SPDX-License-Identifier: MIT
#include "widgets/PictureLoader.h"

#include <algorithm>
#include <cctype>

#include "formats/BmpReader.h"
#include "formats/PictureErrors.h"
#include "rtl/FileNames.h"

namespace widgets {

// Passes the caller's bytes to ReadBMP if the name ends in .bmp, in upper or lower case, and
// throws InvalidGraphic for any other extension without reading them.
std::unique_ptr<TBitmap> LoadBitmap(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::string ext = rtl::FileExtension(name);
  // The unsigned char parameter keeps tolower defined for bytes above 0x7F.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext != ".bmp") throw formats::InvalidGraphic("not a .bmp name");
  return std::make_unique<TBitmap>(formats::ReadBMP(data, size));
}

}  // namespace widgets
