// SPDX-License-Identifier: MIT
#include "conversion/codecs/RgbaCanvas.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "formats/PictureSize.h"
#include "formats/Rgb565.h"
#include "rtl/Errors.h"

namespace conversion::codecs {

// Checks a decoded picture's size and holds its pixels in one of three ways: a whole surface of
// 4-byte colours, a whole surface of 16-bit words filled through a one-row staging surface, or no
// picture at all, each staged row going to a sink. InRowOrder and AnyOrder choose the way from
// what the caller wants. FinishRows converts or hands on the row still staged, so it has to run
// before the words are taken. The rvalue methods at the end move the surfaces out, which leaves
// the canvas spent.
formats::PictureSize CheckDecodedSize(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1)
    throw rtl::Error("The picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Compared while still 64-bit: a side of 4294967297 would narrow to 1 in the casts below and
  // pass as a tiny picture.
  if (width > kMax || height > kMax) RefuseAsTooLarge(width, height);
  return formats::PictureSize::Checked(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}

void RefuseAsTooLarge(std::int64_t width, std::int64_t height) {
  throw formats::PictureSizeError("The picture is too large to convert (" + std::to_string(width) + " x " +
                                  std::to_string(height) + ")");
}

void RefuseDecoding(const char* typeName, const std::string& why) {
  throw rtl::Error(std::string("The ") + typeName + " picture cannot be read: " + why);
}

std::size_t LibraryMemoryLimit() {
#ifdef PIX_HEAP_LIMIT
  return PIX_HEAP_LIMIT;
#else
  return std::numeric_limits<std::int32_t>::max();
#endif
}

RgbaCanvas::RgbaCanvas(std::int64_t width, std::int64_t height, Start start)
    : size_(CheckDecodedSize(width, height)), surface_(formats::ColorSurface::ForEveryPixelSet(size_)) {
  // Without this fill the decoder has to write every pixel itself.
  if (start == Start::kTransparent) std::fill_n(surface_.Bits(), size_.Pixels(), formats::ColorValue{0});
}

namespace {

// Opaque and cleared pictures both need no blending; they differ in the fourth byte, which Flatten
// zeroes for the first and takes as zero already for the second.
formats::RowAlpha RowAlphaOf(Alpha alpha) {
  switch (alpha) {
    case Alpha::kStraight:
      return formats::RowAlpha::kStraight;
    case Alpha::kPremultiplied:
      return formats::RowAlpha::kPremultiplied;
    case Alpha::kOpaque:
    case Alpha::kCleared:
      break;
  }
  return formats::RowAlpha::kNone;
}

}  // namespace

// The surface is a single row here, used again for each row staged. With a sink no words are
// allocated, and the sink learns the size before it gets a row.
RgbaCanvas::RgbaCanvas(formats::PictureSize size, Alpha alpha, formats::ColorValue background, RgbaRowSink* sink)
    : size_(size),
      surface_(formats::ColorSurface::ForEveryPixelSet(size.Width(), 1)),
      words_(sink != nullptr ? formats::Surface565() : formats::Surface565::ForEveryPixelSet(size)),
      sink_(sink),
      alpha_(alpha),
      background_(background) {
  if (sink_ != nullptr) sink_->Start(size_, RowAlphaOf(alpha_));
}

RgbaCanvas RgbaCanvas::InRowOrder(std::int64_t width, std::int64_t height, Alpha alpha, const DecodeFor& wanted) {
  // A sink takes precedence over rawWords.
  if (wanted.rows != nullptr) return RgbaCanvas(CheckDecodedSize(width, height), alpha, wanted.background, wanted.rows);
  if (!wanted.rawWords) return RgbaCanvas(width, height, Start::kUnset);
  return RgbaCanvas(CheckDecodedSize(width, height), alpha, wanted.background, nullptr);
}

// The sink in `wanted` is not used here: passes that return to a row need the whole picture kept.
RgbaCanvas RgbaCanvas::AnyOrder(std::int64_t width, std::int64_t height, Alpha alpha, const DecodeFor& wanted) {
  if (!wanted.rawWords) return RgbaCanvas(width, height, Start::kUnset);
  RgbaCanvas canvas(CheckDecodedSize(width, height), alpha, wanted.background, nullptr);
  canvas.anyOrder_ = true;
  return canvas;
}

std::uint16_t RgbaCanvas::Word(const std::uint8_t* px) const noexcept {
  return formats::EncodeRAW(formats::Composited(px, RowAlphaOf(alpha_), background_));
}

// `rgba` is a full-width row, not packed pixels: first 4 and step 8 read pixels 4, 12, 20 at bytes
// 16, 48, 80. The other words keep what earlier passes set.
void RgbaCanvas::SetWords(std::int32_t y, std::int32_t first, std::int32_t step, const std::uint8_t* rgba) noexcept {
  std::uint16_t* to = words_.Words(y);
  const std::int32_t width = Width();
  if (alpha_ == Alpha::kCleared || alpha_ == Alpha::kOpaque) {
    for (std::int32_t x = first; x < width; x += step) {
      const std::uint8_t* px = rgba + static_cast<std::size_t>(x) * 4;
      to[x] = formats::EncodeRAW(formats::MakeColor(px[0], px[1], px[2]));
    }
    return;
  }
  for (std::int32_t x = first; x < width; x += step) to[x] = Word(rgba + static_cast<std::size_t>(x) * 4);
}

void RgbaCanvas::KeepStagedRow() {
  if (sink_ != nullptr) return sink_->Row(staged_, surface_.Row(0));
  const auto* px = reinterpret_cast<const std::uint8_t*>(surface_.Row(0));
  std::uint16_t* to = words_.Words(staged_);
  const std::int32_t width = Width();
  // A row without a pixel to composite (as most rows of most pictures with
  // alpha are) takes one plain pass; the compositing pass costs more for
  // every pixel, opaque or not, as the compiler vectorises it.
  bool plain = alpha_ == Alpha::kCleared || alpha_ == Alpha::kOpaque;
  if (!plain) {
    std::uint8_t opaque = 255;
    // The AND stays 255 only if every alpha is 255; a single 254 sends the row to compositing.
    for (std::int32_t x = 0; x < width; ++x) opaque &= px[static_cast<std::size_t>(x) * 4 + 3];
    plain = opaque == 255;
  }
  if (plain) {
    for (std::int32_t x = 0; x < width; ++x, px += 4)
      to[x] = formats::EncodeRAW(formats::MakeColor(px[0], px[1], px[2]));
  } else {
    const formats::RowAlpha rowAlpha = RowAlphaOf(alpha_);
    for (std::int32_t x = 0; x < width; ++x, px += 4)
      to[x] = formats::EncodeRAW(formats::Composited(px, rowAlpha, background_));
  }
}

void RgbaCanvas::TransparentRow(std::int32_t y) {
  // The staged row goes first, since the sink branch below overwrites the staging surface.
  FinishRows();
  if (sink_ != nullptr) {
    std::fill_n(surface_.Row(0), Width(), formats::ColorValue{0});  // every pixel 0, 0, 0, 0
    return sink_->Row(y, surface_.Row(0));
  }
  std::fill_n(words_.Words(y), Width(), formats::EncodeRAW(background_));
}

void RgbaCanvas::FinishRows() {
  if (staged_ >= 0) KeepStagedRow();
  // A negative number means no row is staged, so a second call does nothing.
  staged_ = -1;
}

formats::Surface565 RgbaCanvas::Words() && {
  // Otherwise the last row staged would be missing from the words.
  FinishRows();
  return std::move(words_);
}

formats::ColorSurface RgbaCanvas::WithAlpha(Alpha alpha, formats::RowAlpha& read) && {
  read = RowAlphaOf(alpha);
  // The background 0 is never blended in: both alphas that lead here return from Flatten before
  // compositing.
  if (read == formats::RowAlpha::kNone) return std::move(*this).Flatten(0, alpha);
  return std::move(surface_);
}

formats::ColorSurface RgbaCanvas::Flatten(formats::ColorValue background, Alpha alpha) && {
  const std::size_t count = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
  formats::ColorValue* p = surface_.Bits();
  if (alpha == Alpha::kCleared) return std::move(surface_);
  if (alpha == Alpha::kOpaque) {
    // For example 0xFF332211 becomes 0x00332211.
    for (std::size_t i = 0; i < count; ++i) p[i] &= 0x00FFFFFFu;  // the bytes R G B A read as 0xAABBGGRR
    return std::move(surface_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t px[4];
    std::memcpy(px, p + i, 4);
    p[i] = formats::Composited(px, RowAlphaOf(alpha), background);
  }
  return std::move(surface_);
}

}  // namespace conversion::codecs
