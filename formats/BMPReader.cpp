// SPDX-License-Identifier: MIT
#include "formats/BMPReader.h"

#include "formats/BMPDecode.h"
#include "formats/BMPInfo.h"
#include "formats/PictureSize.h"

namespace formats {

namespace {

// Pixels an RLE stream skips take the first palette colour.
template <class Surface>
Surface ReadRLE(const BMPInfo& info, const std::uint8_t* data, std::size_t size) {
  // DecodeRLE stores every pixel before it returns, filling those the stream skips with the
  // background, so nothing is cleared here first.
  Surface out = Surface::ForEveryPixelSet(info.width, info.height);
  // Without a palette, as an RLE24 file may be, the background is colour value 0.
  DecodeRLE(info, data, size, info.palette.empty() ? 0 : info.palette[0], out);
  return out;
}

// Uncompressed and bit-field rows, in 3 bytes a pixel.
SurfaceRgb ReadPlainRgb(const BMPInfo& info, const std::uint8_t* data) {
  SurfaceRgb out = SurfaceRgb::ForEveryPixelSet(PictureSize::Checked(info.width, info.height));
  DecodePlain(info, data, out);
  return out;
}

}  // namespace

ColorSurface ReadBMP(const std::uint8_t* data, std::size_t size) {
  // The whole file is in memory, so the bytes held and the file size are the same. Plain rows are
  // thus known to fit before a surface is made.
  const BMPInfo info = ReadCheckedBMPInfo(data, size, size);
  if (IsRLE(info.encoding)) return ReadRLE<ColorSurface>(info, data, size);
  ColorSurface out = ColorSurface::ForEveryPixelSet(info.width, info.height);
  DecodePlain(info, data, out);
  return out;
}

std::variant<SurfaceRgb, Surface565> ReadBMPAsRgbOrWords(const std::uint8_t* data, std::size_t size) {
  const BMPInfo info = ReadCheckedBMPInfo(data, size, size);
  // The surface type picks the DecodeRLE overload, here the one that encodes each colour to a RAW
  // word as it is stored.
  if (IsRLE(info.encoding)) return ReadRLE<Surface565>(info, data, size);
  return ReadPlainRgb(info, data);
}

std::variant<SurfaceRgb, ColorSurface> ReadBMPAsRgbOrColours(const std::uint8_t* data, std::size_t size) {
  const BMPInfo info = ReadCheckedBMPInfo(data, size, size);
  if (IsRLE(info.encoding)) return ReadRLE<ColorSurface>(info, data, size);
  return ReadPlainRgb(info, data);
}

}  // namespace formats
