// SPDX-License-Identifier: MIT
#pragma once
// The picture a library decodes into: rows of 8-bit red, green, blue and
// alpha, held in the very block that becomes the converter's picture, so
// that no second whole-picture copy is made. Flattening composites each
// pixel over a background colour in place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/codecs/LibraryPicture.h"
#include "formats/ColorSurface.h"
#include "formats/ColorValue.h"
#include "formats/Surface565.h"

namespace conversion::codecs {

// How a decoded pixel's colour relates to its alpha.
enum class Alpha {
  kStraight,       // the colour as it is, alpha beside it (PNG, GIF, WebP)
  kPremultiplied,  // the colour already multiplied by alpha (libtiff's RGBA reader)
  kOpaque,         // every alpha is 255: only the fourth bytes are cleared
  kCleared,        // every fourth byte is already 0: the canvas is the picture
};

// The converter's limit for a picture a library decodes: the size the
// window's BMP save can hold, at least 1 x 1.
formats::PictureSize CheckDecodedSize(std::int64_t width, std::int64_t height);

// Refuses a picture of that claimed size as one the converter cannot hold:
// "The picture is too large to convert (W x H)".
[[noreturn]] void RefuseAsTooLarge(std::int64_t width, std::int64_t height);

// Refuses a file a library cannot decode: "The PNG picture cannot be read:
// WHY".
[[noreturn]] void RefuseDecoding(const char* typeName, const std::string& why);

// The memory a library may take for one picture besides the canvas.
std::size_t LibraryMemoryLimit();

// What the caller makes of a decoded picture: colour values, or, for a
// save as RAW words without dithering, those words (2 bytes a pixel
// instead of 4), where the decoder can keep them.
struct DecodeFor {
  bool rawWords = false;
  formats::ColorValue background = 0;  // under transparent pixels, for the words
  // When set, a decoder that hands its rows over in order gives each row
  // here instead of keeping it; a picture that comes out of order is kept
  // whole, as words where rawWords says.
  RgbaRowSink* rows = nullptr;
  // Whether the picture need not be held whole as colour values.
  bool RowsOrWords() const noexcept { return rawWords || rows != nullptr; }
};

class RgbaCanvas {
 public:
  // Whether the pixels start transparent, or unset for a decoder that sets
  // every one (filling them first would cost a pass over the picture).
  enum class Start { kTransparent, kUnset };
  // Checks the size with CheckDecodedSize.
  RgbaCanvas(std::int64_t width, std::int64_t height, Start start);
  // A canvas for a decoder that fills every row once, top to bottom, each
  // before asking for the next: when `wanted` has a row sink, each row is
  // handed to it when the next is asked for; when it asks for RAW words,
  // each row is composited over the background as `alpha` says and kept as
  // words then; either way only one row of RGBA is held.
  static RgbaCanvas InRowOrder(std::int64_t width, std::int64_t height, Alpha alpha, const DecodeFor& wanted);

  // A canvas for a decoder whose pixels come out of row order (an
  // interlaced PNG's passes, a turned JPEG) or all at once (WebP): when
  // `wanted` asks for RAW words, the picture's words, each set through
  // WordRow and Word; a whole RGBA canvas otherwise.
  static RgbaCanvas AnyOrder(std::int64_t width, std::int64_t height, Alpha alpha, const DecodeFor& wanted);

  formats::PictureSize Size() const noexcept { return size_; }
  std::int32_t Width() const noexcept { return size_.Width(); }
  std::int32_t Height() const noexcept { return size_.Height(); }
  std::size_t RowBytes() const noexcept { return static_cast<std::size_t>(Width()) * 4; }
  std::size_t Bytes() const noexcept { return RowBytes() * static_cast<std::size_t>(Height()); }
  // The row's 4 x Width bytes, R G B A per pixel; y must lie in the canvas
  // (and, on a canvas of words, come after the rows asked for before).
  // On a canvas that hands its rows on, asking for a row hands the one
  // before on, which may raise what the sink raises.
  std::uint8_t* Row(std::int32_t y) {
    if (!Staged()) return reinterpret_cast<std::uint8_t*>(surface_.Row(y));
    if (staged_ >= 0) KeepStagedRow();
    staged_ = y;
    return reinterpret_cast<std::uint8_t*>(surface_.Row(0));
  }
  bool HoldsWords() const noexcept { return words_.Width() != 0 && sink_ == nullptr; }
  bool HandsRowsOn() const noexcept { return sink_ != nullptr; }
  // Whether rows must be asked for once each, in order (words kept or handed on).
  bool TakesRowsInOrder() const noexcept { return Staged() && !anyOrder_; }
  // Whether the decoder sets the words themselves (AnyOrder): row y's
  // Width words, rows following each other without padding, and the word
  // of one R G B A pixel composited over the background as `alpha` says.
  bool TakesWords() const noexcept { return anyOrder_; }
  std::uint16_t* WordRow(std::int32_t y) noexcept { return words_.Words(y); }
  std::uint16_t Word(const std::uint8_t* px) const noexcept;
  // Sets the words of row y at columns first, first + step, ... from the
  // same pixels of `rgba`, a row of R G B A pixels.
  void SetWords(std::int32_t y, std::int32_t first, std::int32_t step, const std::uint8_t* rgba) noexcept;
  // On a canvas of words, in place of Row: row y is wholly transparent
  // (every pixel 0, 0, 0, 0), so its words are the background's, set
  // without a row to stage (a GIF's screen around its frame).
  void TransparentRow(std::int32_t y);
  // On a canvas of words: the last row asked for kept, or handed on.
  void FinishRows();

  // Composites every pixel over `background` and hands the picture over.
  formats::ColorSurface Flatten(formats::ColorValue background, Alpha alpha) &&;
  // Hands the picture over with its alpha, for an output that keeps it:
  // each pixel's colour value with its alpha in the top byte, read as the
  // returned RowAlpha says (none, where every pixel is opaque).
  formats::ColorSurface WithAlpha(Alpha alpha, formats::RowAlpha& read) &&;
  // On a canvas of words: the last row kept, the words handed over.
  formats::Surface565 Words() &&;

 private:
  RgbaCanvas(formats::PictureSize size, Alpha alpha, formats::ColorValue background, RgbaRowSink* sink);
  void KeepStagedRow();
  // Whether rows are staged one at a time (kept as words or handed on).
  bool Staged() const noexcept { return words_.Width() != 0 || sink_ != nullptr; }

  formats::PictureSize size_;
  formats::ColorSurface surface_;  // the picture, or the one staged row of a canvas of words
  formats::Surface565 words_;      // the picture's words, or none for a sink
  RgbaRowSink* sink_ = nullptr;
  Alpha alpha_ = Alpha::kStraight;
  formats::ColorValue background_ = 0;
  std::int32_t staged_ = -1;  // the row of words_ that surface_ holds, -1 for none
  bool anyOrder_ = false;     // words set by the decoder, no row staged
};

// The compositing rule is the rows' (formats/RowStages.h).
using formats::OverPremultiplied;
using formats::OverStraight;

}  // namespace conversion::codecs
