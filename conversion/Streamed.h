// SPDX-License-Identifier: MIT
#pragma once
// Conversions through small reused buffers, for the command line: a RAW
// file in any layout to a BMP or a PNG, a BMP of any depth and row order
// to RAW (an RLE one from its file held whole, the size of its stream), and
// a picture whose library gives its rows in order (PNG, JPEG, GIF, TIFF,
// PNM) to RAW, a band of rows at a time, so that memory stays flat whatever
// the picture's height. The bytes are those of the whole-picture steps; a
// file these cannot take (a header that does not check out) is left to
// the whole-picture steps, which refuse or convert it as ever.

#include <cstdint>
#include <optional>
#include <string>

#include "conversion/PictureTypes.h"
#include "formats/BmpInfo.h"
#include "formats/ColorValue.h"
#include "formats/Dither.h"
#include "formats/PictureSize.h"
#include "formats/RawLayout.h"
#include "rtl/File.h"

namespace conversion {

class StreamedInput {
 public:
  // Opens `path` (of `type`, to be written as `target`) for streaming, its
  // size checked as the whole-picture steps check it (a RAW file too short
  // for W x H is refused here, with their message); nullopt when the file
  // is to be converted whole. `width` and `height` are a RAW file's.
  // A picture a library decodes, to RAW without dithering, is decoded from
  // the whole file, its rows written as the library hands them over where
  // it does (composited over `background`), else the whole picture.
  static std::optional<StreamedInput> Open(const std::string& path, PictureType type, PictureType target,
                                           std::int32_t width, std::int32_t height, formats::RawLayout layout,
                                           formats::Dither dither, formats::ColorValue background = 0);

  formats::PictureSize Size() const noexcept { return picture_; }
  std::int32_t Width() const noexcept { return picture_.Width(); }
  std::int32_t Height() const noexcept { return picture_.Height(); }
  // The input file's size.
  std::int64_t InputBytes() const noexcept { return size_; }

  // Writes the whole output to `out`, at its position.
  void WriteTo(rtl::ByteSink& out);

  // After WriteTo raised: whether the fault was the input's (a read, or a
  // pixel that cannot be decoded) rather than the output's.
  bool InputFailed() const noexcept { return inputFailed_; }

 private:
  StreamedInput(rtl::File in, PictureType type, PictureType target)
      : in_(std::move(in)), type_(type), target_(target) {}
  void RawToBmp(rtl::ByteSink& out);
  void RawToPng(rtl::ByteSink& out);
  void BmpToRaw(rtl::ByteSink& out);
  void RleToRaw(rtl::ByteSink& out);
  void LibraryToRaw(rtl::ByteSink& out);

  rtl::File in_;
  PictureType type_, target_;
  formats::PictureSize picture_;
  std::int64_t size_ = 0;
  formats::RawLayout layout_ = formats::kDefaultRawLayout;
  formats::Dither dither_ = formats::Dither::kNone;
  formats::BmpInfo bmp_;
  std::string path_;
  formats::ColorValue background_ = 0;
  bool inputFailed_ = false;  // set while the input is read or decoded
};

}  // namespace conversion
