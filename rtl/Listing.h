// SPDX-License-Identifier: MIT
#pragma once
// Names listed in one line of a message or the help, and counts as they
// are written there.

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

// The name of each of `items` (as `name` gives it) joined: "a, b, c", or
// with `last` before the last one ("a, b or c").
template <class Items, class Name>
std::string Listed(const Items& items, Name name, std::string_view last = ", ") {
  std::string text;
  const auto count = static_cast<std::size_t>(std::end(items) - std::begin(items));
  std::size_t i = 0;
  for (const auto& item : items) {
    if (i > 0) text += i + 1 == count ? last : std::string_view(", ");
    text += name(item);
    ++i;
  }
  return text;
}

// 6144 as "6,144", as messages and reports write counts.
inline std::string Grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace rtl
