// SPDX-License-Identifier: MIT
#include "formats/BMPChannel.h"

namespace formats {
namespace {
constexpr std::uint32_t kWidestTable = 16;
}

// A 32-bit shift would be undefined, hence the literal full mask.
ChannelScale::ChannelScale(BitChannel c)
    : shift_(c.bits == 0 ? 0 : c.shift),
      mask_(c.bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << c.bits) - 1),
      max_(mask_ == 0 ? 1 : mask_) {
  // With table_ left empty, operator() divides for each pixel instead.
  if (c.bits > kWidestTable) return;
  // An absent channel has the one-entry table {0}.
  table_.resize(std::size_t{mask_} + 1);
  // Adding max_ / 2 rounds to nearest: 5-bit 16 gives (4080 + 15) / 31 = 132, not 131.
  for (std::uint32_t v = 0; v <= mask_; ++v)
    table_[v] = static_cast<std::uint8_t>(mask_ == 0 ? 0 : (std::uint64_t{v} * 255 + max_ / 2) / max_);
}

}  // namespace formats
