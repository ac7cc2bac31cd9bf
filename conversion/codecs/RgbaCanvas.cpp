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

formats::PictureSize CheckDecodedSize(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) throw rtl::Error("The picture has no pixels (" + std::to_string(width) + " x " +
                                                std::to_string(height) + ")");
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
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
    : size_(CheckDecodedSize(width, height)), surface_(formats::MemorySurface::ForEveryPixelSet(size_)) {
  if (start == Start::kTransparent) std::fill_n(surface_.Bits(), size_.Pixels(), formats::ColorValue{0});
}

namespace {

// The colour of one R G B A pixel composited over (br, bg, bb), its alpha
// straight or premultiplied as `alpha` says.
formats::ColorValue Composited(const std::uint8_t* px, Alpha alpha, std::uint32_t br, std::uint32_t bg,
                               std::uint32_t bb) {
  const std::uint32_t a = px[3];
  if (a == 255) return formats::MakeColor(px[0], px[1], px[2]);
  if (alpha == Alpha::kStraight)
    return formats::MakeColor(OverStraight(px[0], a, br), OverStraight(px[1], a, bg), OverStraight(px[2], a, bb));
  return formats::MakeColor(OverPremultiplied(px[0], a, br), OverPremultiplied(px[1], a, bg),
                            OverPremultiplied(px[2], a, bb));
}

}  // namespace

RgbaCanvas::RgbaCanvas(formats::PictureSize size, Alpha alpha, formats::ColorValue background, const RawRowSink* sink)
    : size_(size),
      surface_(formats::MemorySurface::ForEveryPixelSet(size.Width(), 1)),
      words_(sink != nullptr ? formats::Surface565::ForEveryPixelSet(size.Width(), 1)
                             : formats::Surface565::ForEveryPixelSet(size)),
      sink_(sink),
      alpha_(alpha),
      background_(background) {}

RgbaCanvas RgbaCanvas::InRowOrder(std::int64_t width, std::int64_t height, Alpha alpha, const DecodeFor& wanted) {
  if (!wanted.rawWords) return RgbaCanvas(width, height, Start::kUnset);
  return RgbaCanvas(CheckDecodedSize(width, height), alpha, wanted.background, wanted.rows);
}

RgbaCanvas RgbaCanvas::AnyOrder(std::int64_t width, std::int64_t height, Alpha alpha, const DecodeFor& wanted) {
  if (!wanted.rawWords) return RgbaCanvas(width, height, Start::kUnset);
  RgbaCanvas canvas(CheckDecodedSize(width, height), alpha, wanted.background, nullptr);
  canvas.anyOrder_ = true;
  return canvas;
}

std::uint16_t RgbaCanvas::Word(const std::uint8_t* px) const noexcept {
  if (alpha_ == Alpha::kCleared || alpha_ == Alpha::kOpaque)
    return formats::EncodeRAW(formats::MakeColor(px[0], px[1], px[2]));
  return formats::EncodeRAW(Composited(px, alpha_, formats::RedOf(background_), formats::GreenOf(background_),
                                       formats::BlueOf(background_)));
}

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
  const std::uint32_t br = formats::RedOf(background_), bg = formats::GreenOf(background_),
                      bb = formats::BlueOf(background_);
  const auto* px = reinterpret_cast<const std::uint8_t*>(surface_.Row(0));
  std::uint16_t* to = words_.Words(sink_ != nullptr ? 0 : staged_);
  const std::int32_t width = Width();
  // A row without a pixel to composite (as most rows of most pictures with
  // alpha are) takes one plain pass; the compositing pass costs more for
  // every pixel, opaque or not, as the compiler vectorises it.
  bool plain = alpha_ == Alpha::kCleared || alpha_ == Alpha::kOpaque;
  if (!plain) {
    std::uint8_t opaque = 255;
    for (std::int32_t x = 0; x < width; ++x) opaque &= px[static_cast<std::size_t>(x) * 4 + 3];
    plain = opaque == 255;
  }
  if (plain) {
    for (std::int32_t x = 0; x < width; ++x, px += 4)
      to[x] = formats::EncodeRAW(formats::MakeColor(px[0], px[1], px[2]));
  } else {
    for (std::int32_t x = 0; x < width; ++x, px += 4) to[x] = formats::EncodeRAW(Composited(px, alpha_, br, bg, bb));
  }
  if (sink_ != nullptr) (*sink_)(staged_, to, Width());
}

void RgbaCanvas::TransparentRow(std::int32_t y) {
  FinishRows();
  std::uint16_t* to = words_.Words(sink_ != nullptr ? 0 : y);
  std::fill_n(to, Width(), formats::EncodeRAW(background_));
  if (sink_ != nullptr) (*sink_)(y, to, Width());
}

void RgbaCanvas::FinishRows() {
  if (staged_ >= 0) KeepStagedRow();
  staged_ = -1;
}

formats::Surface565 RgbaCanvas::Words() && {
  FinishRows();
  return std::move(words_);
}

formats::MemorySurface RgbaCanvas::Flatten(formats::ColorValue background, Alpha alpha) && {
  const std::uint32_t br = formats::RedOf(background), bg = formats::GreenOf(background),
                      bb = formats::BlueOf(background);
  const std::size_t count = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
  formats::ColorValue* p = surface_.Bits();
  if (alpha == Alpha::kCleared) return std::move(surface_);
  if (alpha == Alpha::kOpaque) {
    for (std::size_t i = 0; i < count; ++i) p[i] &= 0x00FFFFFFu;  // the bytes R G B A read as 0xAABBGGRR
    return std::move(surface_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t px[4];
    std::memcpy(px, p + i, 4);
    p[i] = Composited(px, alpha, br, bg, bb);
  }
  return std::move(surface_);
}

}  // namespace conversion::codecs
