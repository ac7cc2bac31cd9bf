// SPDX-License-Identifier: MIT
#pragma once
// The one entry to the library decoders and the PNG writer, for the
// conversion steps of the window and the command line alike.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "conversion/PictureTypes.h"
#include "conversion/codecs/PictureSource.h"
#include "formats/ColorSurface.h"
#include "formats/ColorValue.h"
#include "formats/PictureSize.h"
#include "formats/RowStages.h"
#include "formats/Surface565.h"
#include "rtl/ByteSink.h"

namespace conversion::codecs {

// The picture of a library-decoded `type` in the file's bytes, each pixel
// composited over `background` (see OverStraight). Raises rtl::Error for a
// file the library refuses, PictureSizeError for a picture larger than the
// converter handles (the size its BMP save can hold).
struct LibraryDecoded {
  formats::PictureSize size;  // checked before the picture's block was made
  formats::ColorSurface pixels;
};
LibraryDecoded DecodeLibraryPicture(PictureType type, const std::uint8_t* data, std::size_t size,
                                    formats::ColorValue background);

// The same for a save as RAW words (in any layout) without dithering: the
// RAW words of each pixel, 2 bytes a pixel, where the decoder keeps them
// (every one but WebP's for a transparent picture and TIFF's for one of a
// single strip, Decoders.h); colour values otherwise. The same words are
// saved either way.
struct LibraryWordsOrColours {
  formats::PictureSize size;
  std::variant<formats::ColorSurface, formats::Surface565> pixels;
  // How colour values kept with their alpha are read (none: composited).
  formats::RowAlpha alpha = formats::RowAlpha::kNone;
};
LibraryWordsOrColours DecodeLibraryPictureAsWords(PictureType type, const std::uint8_t* data, std::size_t size,
                                                  formats::ColorValue background);

// What a decoder that hands its rows over in order gives them to: the
// picture's checked size and how its fourth bytes are read, once, then each
// row, top to bottom, as 8-bit red, green, blue and alpha (the row may be
// changed in place). Either may raise, which ends the decoding.
class RgbaRowSink {
 public:
  virtual ~RgbaRowSink() = default;
  virtual void Start(formats::PictureSize size, formats::RowAlpha alpha) = 0;
  virtual void Row(std::int32_t y, formats::RgbaPixel* rgba) = 0;
};

// Whether `type`'s decoder reads its file in order, start to end, so that
// it can read it from a stream as it comes (PictureSource::Streamed): PNG,
// GIF and PNM (the JPEG decoder reads an arithmetic file's start again).
bool DecodesFromAStream(PictureType type);

// The same, but the rows of a decoder that hands them over in order (a PNG
// that is not interlaced, a JPEG that is not turned, a GIF, a TIFF of
// several strips or rows of tiles, WebP, PNM) go to `rows` as they decode, and
// nullopt is returned; any other picture is returned whole: as RAW words
// where `words` allows and the decoder keeps them, else as colour values
// composited over `background`, or with their alpha where `keepAlpha`.
// The file is read from `in` as the library asks for it; a read fault is
// raised as it is.
std::optional<LibraryWordsOrColours> DecodeLibraryPictureRows(PictureType type, PictureSource& in,
                                                              formats::ColorValue background, bool words,
                                                              RgbaRowSink& rows, bool keepAlpha = false);

// An 8-bit RGB PNG of W x H pixels written to `out` a row at a time, top
// down: the header when made, each row as it is given, the end by Finish.
class PngWriter {
 public:
  // An 8-bit RGB PNG, or RGBA where `alpha` says.
  PngWriter(std::int32_t width, std::int32_t height, rtl::ByteSink& out, bool alpha = false);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  // The row's 3 x width bytes, red, green, blue (4 x width, with alpha).
  void Row(const std::uint8_t* rgb);
  void Finish();

  struct State;

 private:
  [[noreturn]] void Fail();
  std::unique_ptr<State> state_;
};

}  // namespace conversion::codecs
