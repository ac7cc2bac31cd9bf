// SPDX-License-Identifier: MIT
// Run-length encoded BMP pixel data (RLE4, RLE8, RLE24), rows bottom-up.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "formats/BMPDecode.h"
#include "formats/PictureErrors.h"
#include "formats/Rgb565.h"

namespace formats {
namespace {

// How the cursor stores into each kind of surface: colour values as they
// are, RAW words as the word each colour is saved as.
void Store(ColorSurface& out, std::int32_t row, std::int32_t x, ColorValue c) { out.Row(row)[x] = c; }
void Fill(ColorSurface& out, std::int32_t row, std::int32_t from, std::int32_t to, ColorValue c) {
  std::fill(out.Row(row) + from, out.Row(row) + to, c);
}
void Store(Surface565& out, std::int32_t row, std::int32_t x, ColorValue c) { out.Words(row)[x] = EncodeRAW(c); }
void Fill(Surface565& out, std::int32_t row, std::int32_t from, std::int32_t to, ColorValue c) {
  std::fill(out.Words(row) + from, out.Words(row) + to, EncodeRAW(c));
}

// The stream gone through for its faults and its rows' starts alone.
struct NoPixels {};
void Store(NoPixels&, std::int32_t, std::int32_t, ColorValue) {}
void Fill(NoPixels&, std::int32_t, std::int32_t, std::int32_t, ColorValue) {}

// A band of the picture's rows, from row `top` (counted from the top), in
// colour values.
struct RowBand {
  std::int32_t top;
  ColorSurface& rows;
};
void Store(RowBand& out, std::int32_t row, std::int32_t x, ColorValue c) {
  if (row >= out.top && row - out.top < out.rows.Height()) out.rows.Row(row - out.top)[x] = c;
}
void Fill(RowBand& out, std::int32_t row, std::int32_t from, std::int32_t to, ColorValue c) {
  if (row >= out.top && row - out.top < out.rows.Height())
    std::fill(out.rows.Row(row - out.top) + from, out.rows.Row(row - out.top) + to, c);
}

// Where the stream puts its next pixel. The position only moves forward (in
// stream order: bottom row first, left to right), so every pixel the stream
// skips is filled with the background as the cursor passes it, and each pixel
// of the picture is stored once.
template <class Out>
class RleCursor {
 public:
  // The cursor where `at` says, every pixel before stream row `from` taken
  // as stored and none from stream row `end` on to be filled.
  RleCursor(const BMPInfo& info, ColorValue background, Out& out, const RleRowStart& at, std::int32_t from,
            std::int32_t end)
      : info_(info), background_(background), out_(out), x_(at.x), y_(at.row), filledY_(from), endY_(end) {}
  std::int32_t X() const { return x_; }
  std::int32_t Y() const { return y_; }

  // A pixel past the row's end is dropped: writers pad rows out to their
  // stored width with runs. A pixel past the last row is not valid.
  void Put(ColorValue c) {
    if (y_ >= info_.height) throw InvalidGraphic(BMPFault::kRunPastLastRow);
    if (x_ >= info_.width) return;
    FillTo(y_, x_);
    Store(out_, info_.height - 1 - y_, x_++, c);
    filledX_ = x_;
  }
  void PutIndex(std::uint32_t index) {
    if (index >= info_.palette.size()) throw InvalidGraphic(BMPFault::kIndexOutsidePalette);
    Put(info_.palette[index]);
  }
  // `count` (at least 1) pixels of one colour, as that many Put calls
  // would place them, in one fill.
  void PutRun(ColorValue c, std::uint32_t count) {
    if (y_ >= info_.height) throw InvalidGraphic(BMPFault::kRunPastLastRow);
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, std::int64_t{info_.width} - x_));
    if (n <= 0) return;
    FillTo(y_, x_);
    Fill(out_, info_.height - 1 - y_, x_, x_ + n, c);
    x_ += n;
    filledX_ = x_;
  }
  void PutIndexRun(std::uint32_t index, std::uint32_t count) {
    if (index >= info_.palette.size()) throw InvalidGraphic(BMPFault::kIndexOutsidePalette);
    PutRun(info_.palette[index], count);
  }
  void EndOfLine() {
    x_ = 0;
    ++y_;
  }
  void Move(std::uint32_t dx, std::uint32_t dy) {
    const std::int64_t x = std::int64_t{x_} + dx, y = std::int64_t{y_} + dy;
    if (x > info_.width || y > info_.height) throw InvalidGraphic(BMPFault::kDeltaOutsidePicture);
    x_ = static_cast<std::int32_t>(x);
    y_ = static_cast<std::int32_t>(y);
  }
  bool Complete() const { return y_ >= info_.height; }
  // The rest of the picture, once the stream has ended.
  void Finish() { FillTo(info_.height, 0); }
  // Every row before the cursor's, once the stream has left the rows asked for.
  void FinishRows() { FillTo(y_, 0); }

 private:
  // Fills every pixel before stream position (y, x) not yet stored.
  void FillTo(std::int32_t y, std::int32_t x) {
    if (y >= endY_) {
      y = endY_;
      x = 0;
    }
    for (; filledY_ < y; ++filledY_, filledX_ = 0)
      Fill(out_, info_.height - 1 - filledY_, filledX_, info_.width, background_);
    if (filledX_ < x) {
      Fill(out_, info_.height - 1 - filledY_, filledX_, x, background_);
      filledX_ = x;
    }
  }

  const BMPInfo& info_;
  const ColorValue background_;
  Out& out_;
  std::int32_t x_;
  std::int32_t y_;
  std::int32_t filledX_ = 0;  // every pixel before (filledY_, filledX_) is stored
  std::int32_t filledY_;
  std::int32_t endY_;  // stream rows from here on are not filled
};

// What the decoder does when the stream moves on to another row: go on
// (false: stop before the next code), having been told where it stands.
struct GoOn {
  bool operator()(std::int32_t, const RleRowStart&) const { return true; }
};

// Decodes the stream onto `out`: the stream rows from `from` (at the
// start of `at`; the whole picture unless told), until `moved`, which
// hears of every move to another row, stops it (the rows before the
// cursor's then filled) or the stream ends.
template <class Out, class Moved = GoOn>
void DecodeRLEOnto(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background, Out& out,
                   const RleRowStart& at = {}, std::int32_t from = 0, std::int32_t end = INT32_MAX, Moved moved = {}) {
  const bool four = info.encoding == BMPEncoding::kRLE4;
  const bool rgb = info.encoding == BMPEncoding::kRLE24;
  const std::uint8_t* p = data + (at.at != 0 ? at.at : info.dataOffset);
  const std::uint8_t* const stop = data + size;
  const auto left = [&] { return static_cast<std::size_t>(stop - p); };
  RleCursor<Out> cursor(info, background, out, at, from, end);
  // After an end of line or a move: whether the decoding stops there.
  const auto stops = [&](std::int32_t was) {
    if (cursor.Y() == was || moved(was, RleRowStart{static_cast<std::size_t>(p - data), cursor.X(), cursor.Y()}))
      return false;
    cursor.FinishRows();
    return true;
  };

  for (;;) {
    if (left() < 2) {
      if (!cursor.Complete()) throw StreamReadError(BMPFault::kStreamEndsBeforePicture);
      cursor.Finish();
      return;
    }
    const std::uint32_t count = p[0];
    const std::uint32_t value = p[1];
    p += 2;
    if (count > 0) {  // a run of one value
      if (rgb) {
        if (left() < 2) throw StreamReadError(BMPFault::kStreamCutShort);
        const ColorValue c = MakeColor(p[1], p[0], value);
        p += 2;
        cursor.PutRun(c, count);
      } else if (four && (value >> 4) != (value & 0x0F)) {
        for (std::uint32_t i = 0; i < count; ++i) cursor.PutIndex(i % 2 == 0 ? value >> 4 : value & 0x0F);
      } else {
        cursor.PutIndexRun(four ? value & 0x0F : value, count);
      }
      continue;
    }
    const std::int32_t was = cursor.Y();
    switch (value) {
      case 0:
        cursor.EndOfLine();
        if (stops(was)) return;
        break;
      case 1:
        cursor.Finish();
        return;  // end of bitmap: the rest is background
      case 2:
        if (left() < 2) throw StreamReadError(BMPFault::kStreamCutShort);
        cursor.Move(p[0], p[1]);
        p += 2;
        if (stops(was)) return;
        break;
      default: {  // `value` literal pixels, padded to an even byte count
        const std::size_t bytes = rgb ? 3 * std::size_t{value} : four ? (value + 1) / 2 : value;
        if (left() < bytes) throw StreamReadError(BMPFault::kStreamCutShort);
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

void DecodeRLE(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               ColorSurface& out) {
  DecodeRLEOnto(info, data, size, background, out);
}

void DecodeRLE(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
               Surface565& out) {
  DecodeRLEOnto(info, data, size, background, out);
}

RleRows::RleRows(const BMPInfo& info, const std::uint8_t* data, std::size_t size, ColorValue background,
                 std::int32_t bandRows)
    : info_(info),
      data_(data),
      size_(size),
      background_(background),
      bandRows_(std::max(bandRows, 1)),
      starts_(static_cast<std::size_t>((info.height + bandRows_ - 1) / bandRows_)) {
  // The whole stream, as the whole picture's decoding goes through it:
  // the same faults, before any band is given. On the way, where it first
  // reaches each band's first stream row (its bottom row): bands are
  // reached from the last.
  std::size_t next = starts_.size();  // the band the stream reaches next, + 1
  const auto reached = [&](const RleRowStart& at) {
    for (; next > 0 && at.row >= FirstStreamRow(next - 1) && at.row < info_.height; --next) starts_[next - 1] = at;
  };
  reached(RleRowStart{info.dataOffset, 0, 0});
  NoPixels none;
  DecodeRLEOnto(info, data, size, background, none, {}, 0, INT32_MAX, [&](std::int32_t, const RleRowStart& at) {
    reached(at);
    return true;
  });
}

std::int32_t RleRows::FirstStreamRow(std::size_t band) const {
  const std::int64_t bottom = std::min<std::int64_t>(info_.height, (static_cast<std::int64_t>(band) + 1) * bandRows_);
  return info_.height - static_cast<std::int32_t>(bottom);
}

void RleRows::Band(std::size_t band, ColorSurface& rows) const {
  const std::int32_t top = static_cast<std::int32_t>(band) * bandRows_;
  const std::int32_t first = FirstStreamRow(band), end = info_.height - top;
  const RleRowStart& at = starts_[band];
  if (at.at == 0) {  // rows the stream never reaches: it ended before them
    for (std::int32_t r = 0; r < rows.Height(); ++r) std::fill(rows.Row(r), rows.Row(r) + info_.width, background_);
    return;
  }
  RowBand out{top, rows};
  // Stops once the stream leaves the band, its rest filled.
  DecodeRLEOnto(info_, data_, size_, background_, out, at, first, end,
                [end](std::int32_t, const RleRowStart& now) { return now.row < end; });
}

}  // namespace formats
