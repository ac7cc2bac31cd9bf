// SPDX-License-Identifier: MIT
#pragma once
// Scaling of one bit-field channel to 8 bits: v * 255 / (2^n - 1), rounded
// to the nearest, so that a channel's brightest value is 255 at any width.

#include <cstdint>
#include <vector>

#include "formats/BMPInfo.h"

namespace formats {

class ChannelScale {
 public:
  explicit ChannelScale(BitChannel c);

  std::uint32_t operator()(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel >> shift_) & mask_;
    if (!table_.empty()) return table_[v];
    return static_cast<std::uint32_t>((std::uint64_t{v} * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t shift_;
  std::uint32_t mask_;
  std::uint64_t max_;
  std::vector<std::uint8_t> table_;  // for channels narrow enough to tabulate
};

}  // namespace formats
