#pragma once
// The drawing surface: pixels addressed by (x, y), (0, 0) top-left, read and
// set one at a time. Format code takes the picture's size from its caller.

#include <concepts>
#include <cstdint>

#include "formats/ColorValue.h"

namespace formats {

// What the format loops need of a surface. The loops are templates over it so
// that a final surface class is called without dispatch per pixel.
template <class S>
concept PixelSurface = requires(S& s, const S& cs, std::int32_t x, std::int32_t y, ColorValue c) {
  { cs.Pixel(x, y) } -> std::same_as<ColorValue>;
  s.SetPixel(x, y, c);
};

// A surface of any kind, reached through virtual calls.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual ColorValue Pixel(std::int32_t x, std::int32_t y) const = 0;
  virtual void SetPixel(std::int32_t x, std::int32_t y, ColorValue c) = 0;
};

}  // namespace formats
