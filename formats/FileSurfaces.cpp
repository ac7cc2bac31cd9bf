// SPDX-License-Identifier: MIT
#include "formats/FileSurfaces.h"

#include "formats/BmpDecode.h"

namespace formats {

RawFileSurface::RawFileSurface(const std::uint8_t* data, std::size_t size, PictureSize picture, RawLayout layout)
    : data_(data), size_(size), picture_(picture), layout_(layout) {
  // Every word read below lies in the first RawBytes() bytes.
  CheckRAWBlock(size, picture.Width(), picture.Height(), picture.RawBytes());
}

ColorValue RawFileSurface::Pixel(std::int32_t x, std::int32_t y) const {
  if (!InsideSurface(x, y, static_cast<std::size_t>(Width()), static_cast<std::size_t>(Height()))) return 0xFFFFFFFFu;
  ColorValue c = 0;
  ConvertSpan(y, x, 1, &c, [](ColorValue v) { return v; });
  return c;
}

Surface565 RawFileSurface::OwnedCopy() const {
  Surface565 words = Surface565::ForEveryPixelSet(picture_);
  DrawRAW(data_, size_, picture_, words, layout_);
  return words;
}

std::optional<BmpFileSurface> BmpFileSurface::Over(const std::uint8_t* data, std::size_t size) {
  const BmpInfo info = ReadBmpInfo(data, size);
  if (IsRLE(info.encoding) || (info.bitCount != 16 && info.bitCount != 24 && info.bitCount != 32)) return std::nullopt;
  // The checks ReadBMPCompact makes before it decodes, in its order; after
  // the first, every row's pixels lie inside the file.
  CheckPlainDataSize(info, size);
  PictureSize::Checked(info.width, info.height);
  return BmpFileSurface(info, data);
}

BmpFileSurface::BmpFileSurface(const BmpInfo& info, const std::uint8_t* data)
    : info_(info),
      data_(data),
      stride_(PlainRowBytes(info)),
      bgrBytes_(info.bitCount == 24 || (info.bitCount == 32 && info.red.bits == 8 && info.green.bits == 8 &&
                                        info.blue.bits == 8 && info.red.shift == 16 && info.green.shift == 8 &&
                                        info.blue.shift == 0)),
      red_(info.red),
      green_(info.green),
      blue_(info.blue) {}

const std::uint8_t* BmpFileSurface::RowStart(std::int32_t y) const noexcept {
  const std::int32_t fileRow = info_.topDown ? y : info_.height - 1 - y;
  return data_ + info_.dataOffset + static_cast<std::size_t>(fileRow) * stride_;
}

ColorValue BmpFileSurface::Pixel(std::int32_t x, std::int32_t y) const {
  if (!InsideSurface(x, y, static_cast<std::size_t>(Width()), static_cast<std::size_t>(Height()))) return 0xFFFFFFFFu;
  ColorValue c = 0;
  ConvertSpan(y, x, 1, &c, [](ColorValue v) { return v; });
  return c;
}

SurfaceRgb BmpFileSurface::OwnedCopy() const {
  SurfaceRgb bytes = SurfaceRgb::ForEveryPixelSet(PictureSize::Checked(Width(), Height()));
  DecodePlain(info_, data_, bytes);
  return bytes;
}

}  // namespace formats
