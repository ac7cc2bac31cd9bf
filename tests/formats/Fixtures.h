// SPDX-License-Identifier: MIT
#pragma once
// Small pictures and helpers shared by the format tests.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ColorSurface.h"
#include "rtl/ByteSink.h"
#include "tests/TempDir.h"

// A 3 x 2 picture with every channel distinct, so that a swapped channel, a
// mirrored row or a transposed pixel shows.
inline formats::ColorSurface AsymmetricPicture() {
  formats::ColorSurface s(3, 2);
  const formats::ColorValue px[2][3] = {{0x00332211, 0x000000FF, 0x00FF0000}, {0x0000FF00, 0x00F8FCF8, 0x00102030}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) s.SetPixel(x, y, px[y][x]);
  return s;
}

// Runs `write` on a sink in memory and returns what it wrote.
template <class Write>
std::vector<unsigned char> Written(Write write) {
  rtl::MemorySink out;
  write(out);
  return out.Bytes();
}
