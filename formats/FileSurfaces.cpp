// SPDX-License-Identifier: MIT
#include "formats/FileSurfaces.h"

#include "formats/BMPDecode.h"

namespace formats {

// Checks a file's pixel block when a surface is made over it, so that later reads go straight to
// the borrowed bytes. A single-pixel read tests its coordinates, then runs a span of one through
// ConvertSpan with a conversion that changes nothing, and so decodes exactly as a whole row does.
// OwnedCopy decodes the full picture into separate storage instead.
RAWFileSurface::RAWFileSurface(const std::uint8_t* data, std::size_t size, PictureSize picture, RAWLayout layout)
    : data_(data), size_(size), picture_(picture), layout_(layout) {
  // Every pixel read below lies in the picture's first bytes.
  CheckRAWBlock(size, picture.Width(), picture.Height(), RAWByteCount(picture, layout));
}

ColorValue RAWFileSurface::Pixel(std::int32_t x, std::int32_t y) const {
  if (!InsideSurface(x, y, static_cast<std::size_t>(Width()), static_cast<std::size_t>(Height()))) return 0xFFFFFFFFu;
  ColorValue c = 0;
  ConvertSpan(y, x, 1, &c, [](ColorValue v) { return v; });
  return c;
}

Surface565 RAWFileSurface::OwnedCopy() const {
  Surface565 words = Surface565::ForEveryPixelSet(picture_);
  DrawRAW(data_, size_, picture_, words, layout_);
  return words;
}

std::optional<BMPFileSurface> BMPFileSurface::Over(const std::uint8_t* data, std::size_t size) {
  const BMPInfo info = ReadCheckedBMPInfo(data, size, size);
  // ConvertSpan's last branch takes whatever is left as 16-bit words, so other depths have to stop
  // here.
  if (IsRLE(info.encoding) || (info.bitCount != 16 && info.bitCount != 24 && info.bitCount != 32)) return std::nullopt;
  // Every row's pixels lie inside the file; the size is the one a save can
  // hold, as ReadBMPAsRgbOrColours checks it.
  PictureSize::Checked(info.width, info.height);
  return BMPFileSurface(info, data);
}

// Private, so that only Over makes one, after its checks; the stride and channel scales are worked
// out once here, not for each pixel.
BMPFileSurface::BMPFileSurface(const BMPInfo& info, const std::uint8_t* data)
    : info_(info),
      data_(data),
      stride_(PlainRowBytes(info)),
      bgrBytes_(HoldsPlainBgr(info)),
      red_(info.red),
      green_(info.green),
      blue_(info.blue) {}

const std::uint8_t* BMPFileSurface::RowStart(std::int32_t y) const noexcept {
  // A bottom-up file stores its last row first: with a height of 10, y = 0 is file row 9 and y = 9
  // is file row 0.
  const std::int32_t fileRow = info_.topDown ? y : info_.height - 1 - y;
  return data_ + info_.dataOffset + static_cast<std::size_t>(fileRow) * stride_;
}

ColorValue BMPFileSurface::Pixel(std::int32_t x, std::int32_t y) const {
  if (!InsideSurface(x, y, static_cast<std::size_t>(Width()), static_cast<std::size_t>(Height()))) return 0xFFFFFFFFu;
  ColorValue c = 0;
  ConvertSpan(y, x, 1, &c, [](ColorValue v) { return v; });
  return c;
}

SurfaceRgb BMPFileSurface::OwnedCopy() const {
  SurfaceRgb bytes = SurfaceRgb::ForEveryPixelSet(PictureSize::Checked(Width(), Height()));
  DecodePlain(info_, data_, bytes);
  return bytes;
}

}  // namespace formats
