// SPDX-License-Identifier: MIT
#pragma once
// The drawing surface: pixels addressed by (x, y), (0, 0) top-left, read and
// set one at a time. Format code takes the picture's size from its caller.

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "formats/ColorValue.h"

namespace formats {

// What the writers need of a surface: its pixels read one at a time. The
// loops are templates over it so that a final surface class is called
// without dispatch per pixel.
template <class S>
concept ReadSurface = requires(const S& cs, std::int32_t x, std::int32_t y) {
  { cs.Pixel(x, y) } -> std::same_as<ColorValue>;
};

// What the decoders need besides: pixels set one at a time.
template <class S>
concept PixelSurface = ReadSurface<S> && requires(S& s, std::int32_t x, std::int32_t y, ColorValue c) {
  s.SetPixel(x, y, c);
};

// A surface that also lays its rows out in memory, one colour value per
// pixel: the format loops read and write those rows directly once they have
// checked that the picture fits the surface.
template <class S>
concept RowSurface = PixelSurface<S> && requires(S& s, const S& cs, std::int32_t y) {
  { s.Row(y) } -> std::same_as<ColorValue*>;
  { cs.Row(y) } -> std::same_as<const ColorValue*>;
  { cs.Width() } -> std::same_as<std::int32_t>;
  { cs.Height() } -> std::same_as<std::int32_t>;
};

// A surface that lays its rows out as RAW words (Rgb565.h), in the
// processor's byte order: a RAW picture held in the 2 bytes a pixel it needs.
// The format loops read and write those words directly.
template <class S>
concept WordRowSurface = PixelSurface<S> && requires(S& s, const S& cs, std::int32_t y) {
  { s.Words(y) } -> std::same_as<std::uint16_t*>;
  { cs.Words(y) } -> std::same_as<const std::uint16_t*>;
  { cs.Width() } -> std::same_as<std::int32_t>;
  { cs.Height() } -> std::same_as<std::int32_t>;
};

// A surface that lays its rows out as red, green and blue bytes, 3 a pixel.
// The format loops read those bytes directly.
template <class S>
concept RgbRowSurface = PixelSurface<S> && requires(S& s, const S& cs, std::int32_t y) {
  { s.Bytes(y) } -> std::same_as<std::uint8_t*>;
  { cs.Bytes(y) } -> std::same_as<const std::uint8_t*>;
  { cs.Width() } -> std::same_as<std::int32_t>;
  { cs.Height() } -> std::same_as<std::int32_t>;
};

namespace detail {
// Stands for any conversion of a colour value in the concept below.
struct AnyPixelConversion {
  std::uint32_t operator()(ColorValue c) const { return c; }
};
}  // namespace detail

// A surface over pixels that stay in a file's own bytes: it decodes a span
// of a row and stores each pixel's colour, as the caller converts it, at
// the caller's pointer, so that a writer's loop and the decoding are one
// pass.
template <class S>
concept DecodedRowSurface = ReadSurface<S> &&
    requires(const S& cs, std::int32_t y, std::int32_t first, std::int32_t count, std::uint32_t* dst) {
  cs.ConvertSpan(y, first, count, dst, detail::AnyPixelConversion{});
  { cs.Width() } -> std::same_as<std::int32_t>;
  { cs.Height() } -> std::same_as<std::int32_t>;
};

// Whether (x, y) lies in a W x H surface: a negative coordinate becomes a
// huge unsigned one and fails the test.
constexpr bool InsideSurface(std::int32_t x, std::int32_t y, std::size_t width, std::size_t height) noexcept {
  return std::size_t{static_cast<std::uint32_t>(x)} < width && std::size_t{static_cast<std::uint32_t>(y)} < height;
}

// Whether a W x H picture lies inside `surface`'s rows.
template <class S>
requires RowSurface<S> || WordRowSurface<S> || RgbRowSurface<S> || DecodedRowSurface<S>
bool RowsHold(const S& surface, std::int32_t width, std::int32_t height) {
  return width >= 0 && height >= 0 && width <= surface.Width() && height <= surface.Height();
}

}  // namespace formats
