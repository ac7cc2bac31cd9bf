// SPDX-License-Identifier: MIT
#pragma once
// A decoder's rows as the RAW words a save makes of them: each row laid
// over the background as its alpha says, then cut to 5-6-5, handed to a
// callback with its index; or, where the words are not wanted, the index
// alone (no words).

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "conversion/codecs/LibraryPicture.h"
#include "formats/Rgb565.h"
#include "formats/RowStages.h"

class WordRows final : public conversion::codecs::RgbaRowSink {
 public:
  using Take = std::function<void(std::int32_t y, const std::uint16_t* words, std::int32_t width)>;
  WordRows(formats::ColorValue background, Take take, bool words = true)
      : background_(background), take_(std::move(take)), words_wanted_(words) {}

  void Start(formats::PictureSize size, formats::RowAlpha alpha) override {
    width_ = size.Width();
    alpha_ = alpha;
    words_.resize(static_cast<std::size_t>(width_));
  }
  void Row(std::int32_t y, formats::RgbaPixel* rgba) override {
    if (!words_wanted_) return take_(y, nullptr, width_);
    formats::CompositeRow(rgba, width_, alpha_, background_);
    for (std::int32_t x = 0; x < width_; ++x) words_[static_cast<std::size_t>(x)] = formats::EncodeRAW(rgba[x]);
    take_(y, words_.data(), width_);
  }

 private:
  formats::ColorValue background_;
  Take take_;
  bool words_wanted_;
  std::int32_t width_ = 0;
  formats::RowAlpha alpha_ = formats::RowAlpha::kNone;
  std::vector<std::uint16_t> words_;
};
