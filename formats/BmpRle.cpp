// SPDX-License-Identifier: MIT
// Run-length encoded BMP pixel data (RLE4, RLE8, RLE24), rows bottom-up.

#include <algorithm>

#include "formats/BmpDecode.h"
#include "formats/PictureErrors.h"
#include "formats/Rgb565.h"

namespace formats {
namespace {

// How the cursor stores into each kind of surface: colour values as they
// are, RAW words as the word each colour is saved as.
void Store(MemorySurface& out, std::int32_t row, std::int32_t x, ColorValue c) { out.Row(row)[x] = c; }
void Fill(MemorySurface& out, std::int32_t row, std::int32_t from, std::int32_t to, ColorValue c) {
  std::fill(out.Row(row) + from, out.Row(row) + to, c);
}
void Store(Surface565& out, std::int32_t row, std::int32_t x, ColorValue c) { out.Words(row)[x] = EncodeRAW(c); }
void Fill(Surface565& out, std::int32_t row, std::int32_t from, std::int32_t to, ColorValue c) {
  std::fill(out.Words(row) + from, out.Words(row) + to, EncodeRAW(c));
}

// Where the stream puts its next pixel. The position only moves forward (in
// stream order: bottom row first, left to right), so every pixel the stream
// skips is filled with the background as the cursor passes it, and each pixel
// of the picture is stored once.
template <class Out>
class RleCursor {
 public:
  RleCursor(const BmpInfo& info, ColorValue background, Out& out)
      : info_(info), background_(background), out_(out) {}

  // A pixel past the row's end is dropped: writers pad rows out to their
  // stored width with runs. A pixel past the last row is not valid.
  void Put(ColorValue c) {
    if (y_ >= info_.height) throw InvalidGraphic(BmpFault::kRunPastLastRow);
    if (x_ >= info_.width) return;
    FillTo(y_, x_);
    Store(out_, info_.height - 1 - y_, x_++, c);
    filledX_ = x_;
  }
  void PutIndex(std::uint32_t index) {
    if (index >= info_.palette.size()) throw InvalidGraphic(BmpFault::kIndexOutsidePalette);
    Put(info_.palette[index]);
  }
  void EndOfLine() {
    x_ = 0;
    ++y_;
  }
  void Move(std::uint32_t dx, std::uint32_t dy) {
    const std::int64_t x = std::int64_t{x_} + dx, y = std::int64_t{y_} + dy;
    if (x > info_.width || y > info_.height) throw InvalidGraphic(BmpFault::kDeltaOutsidePicture);
    x_ = static_cast<std::int32_t>(x);
    y_ = static_cast<std::int32_t>(y);
  }
  bool Complete() const { return y_ >= info_.height; }
  // The rest of the picture, once the stream has ended.
  void Finish() { FillTo(info_.height, 0); }

 private:
  // Fills every pixel before stream position (y, x) not yet stored.
  void FillTo(std::int32_t y, std::int32_t x) {
    for (; filledY_ < y; ++filledY_, filledX_ = 0) Fill(out_, info_.height - 1 - filledY_, filledX_, info_.width, background_);
    if (filledX_ < x) {
      Fill(out_, info_.height - 1 - filledY_, filledX_, x, background_);
      filledX_ = x;
    }
  }

  const BmpInfo& info_;
  const ColorValue background_;
  Out& out_;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  std::int32_t filledX_ = 0;  // every pixel before (filledY_, filledX_) is stored
  std::int32_t filledY_ = 0;
};

template <class Out>
void DecodeRLEOnto(const BmpInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
                   Out& out) {
  const bool four = info.encoding == BmpEncoding::kRLE4;
  const bool rgb = info.encoding == BmpEncoding::kRLE24;
  const std::uint8_t* p = data + info.dataOffset;
  const std::uint8_t* const end = data + size;
  const auto left = [&] { return static_cast<std::size_t>(end - p); };
  RleCursor<Out> cursor(info, background, out);

  for (;;) {
    if (left() < 2) {
      if (!cursor.Complete()) throw StreamReadError(BmpFault::kStreamEndsBeforePicture);
      cursor.Finish();
      return;
    }
    const std::uint32_t count = p[0];
    const std::uint32_t value = p[1];
    p += 2;
    if (count > 0) {  // a run of one value
      if (rgb) {
        if (left() < 2) throw StreamReadError(BmpFault::kStreamCutShort);
        const ColorValue c = MakeColor(p[1], p[0], value);
        p += 2;
        for (std::uint32_t i = 0; i < count; ++i) cursor.Put(c);
      } else if (four) {
        for (std::uint32_t i = 0; i < count; ++i) cursor.PutIndex(i % 2 == 0 ? value >> 4 : value & 0x0F);
      } else {
        for (std::uint32_t i = 0; i < count; ++i) cursor.PutIndex(value);
      }
      continue;
    }
    switch (value) {
      case 0: cursor.EndOfLine(); break;
      case 1: cursor.Finish(); return;  // end of bitmap: the rest is background
      case 2:
        if (left() < 2) throw StreamReadError(BmpFault::kStreamCutShort);
        cursor.Move(p[0], p[1]);
        p += 2;
        break;
      default: {  // `value` literal pixels, padded to an even byte count
        const std::size_t bytes = rgb ? 3 * std::size_t{value} : four ? (value + 1) / 2 : value;
        if (left() < bytes) throw StreamReadError(BmpFault::kStreamCutShort);
        for (std::size_t i = 0; i < value; ++i) {
          if (rgb)
            cursor.Put(MakeColor(p[3 * i + 2], p[3 * i + 1], p[3 * i]));
          else if (four)
            cursor.PutIndex(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0F);
          else
            cursor.PutIndex(p[i]);
        }
        p += std::min(left(), bytes + bytes % 2);
      }
    }
  }
}

}  // namespace

void DecodeRLE(const BmpInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               MemorySurface& out) {
  DecodeRLEOnto(info, data, size, background, out);
}

void DecodeRLE(const BmpInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               Surface565& out) {
  DecodeRLEOnto(info, data, size, background, out);
}

}  // namespace formats
