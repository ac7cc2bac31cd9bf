// SPDX-License-Identifier: MIT
#pragma once
// The pixel loops over a span of a file's row: 32-bit and 24-bit BMP pixels
// (blue, green, red) and RAW words, each pixel's colour converted by the
// caller's `to` and stored at `dst`. Written for the compiler to run several
// pixels at once: fixed strides, whole-word loads, no branch per pixel
// (with a stride given at run time they took up to twice as long).
// `src` holds exactly the span's bytes; nothing past them is read.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/ColorValue.h"
#include "formats/RAW.h"
#include "formats/RAWLayout.h"

namespace formats {

// 4 bytes a pixel: blue, green, red and one that is not read.
template <class T, class F>
void ConvertBgrxSpan(const std::uint8_t* src, std::int32_t count, T* dst, F to) {
  for (std::int32_t x = 0; x < count; ++x) {
    std::uint32_t v = 0;
    std::memcpy(&v, src + 4 * static_cast<std::size_t>(x), 4);
    dst[x] = to(SwapRedBlue(AsLE32(v) & 0xFFFFFFu));
  }
}

namespace detail {

// 3 bytes a pixel: four pixels at a time from three whole words, then the
// rest byte by byte.
template <class T, class F>
void ConvertBgrSpanPlain(const std::uint8_t* src, std::int32_t count, T* dst, F to) {
  std::int32_t x = 0;
  for (; x + 4 <= count; x += 4, src += 12) {
    std::uint32_t a = 0, b = 0, c = 0;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + 4, 4);
    std::memcpy(&c, src + 8, 4);
    a = AsLE32(a);
    b = AsLE32(b);
    c = AsLE32(c);
    dst[x] = to(SwapRedBlue(a & 0xFFFFFFu));
    dst[x + 1] = to(SwapRedBlue((a >> 24) | ((b & 0xFFFFu) << 8)));
    dst[x + 2] = to(SwapRedBlue((b >> 16) | ((c & 0xFFu) << 16)));
    dst[x + 3] = to(SwapRedBlue(c >> 8));
  }
  for (; x < count; ++x, src += 3) dst[x] = to(MakeColor(src[2], src[1], src[0]));
}

#if defined(__x86_64__) || defined(__i386__)
#define PIX_SSSE3_SPANS 1
// The same for processors with SSSE3, whose byte shuffles let the compiler
// take 3-byte pixels 8 or 16 at a time (the SSE2 baseline has none: there
// the loop above runs a pixel at a time, at about three times the cost).
template <class T, class F>
__attribute__((target("ssse3"))) void ConvertBgrSpanSsse3(const std::uint8_t* src, std::int32_t count, T* dst, F to) {
  for (std::int32_t x = 0; x < count; ++x, src += 3) dst[x] = to(MakeColor(src[2], src[1], src[0]));
}

inline bool HasSsse3() noexcept {
  static const bool has = __builtin_cpu_supports("ssse3") != 0;
  return has;
}
#endif

}  // namespace detail

// 3 bytes a pixel, in the processor's fastest loop.
template <class T, class F>
void ConvertBgrSpan(const std::uint8_t* src, std::int32_t count, T* dst, F to) {
#ifdef PIX_SSSE3_SPANS
  if (detail::HasSsse3()) return detail::ConvertBgrSpanSsse3(src, count, dst, to);
#endif
  detail::ConvertBgrSpanPlain(src, count, dst, to);
}

// RAW pixels in layout L.
template <RAWLayout L, class T, class F>
void ConvertRAWSpan(const std::uint8_t* src, std::int32_t count, T* dst, F to) {
  if constexpr (FormatOf(L).bits == 16) {
    for (std::int32_t x = 0; x < count; ++x) {
      std::uint16_t w = 0;
      std::memcpy(&w, src + 2 * static_cast<std::size_t>(x), 2);
      dst[x] = to(detail::DecodeWord<L>(AsLayoutWord<L>(w)));
    }
  } else {
    constexpr std::size_t n = FormatOf(L).PixelBytes();
    for (std::int32_t x = 0; x < count; ++x)
      dst[x] = to(detail::DecodePixel<L>(detail::LoadPixel<L>(src + n * static_cast<std::size_t>(x))));
  }
}

}  // namespace formats
