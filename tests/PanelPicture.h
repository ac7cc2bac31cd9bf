// SPDX-License-Identifier: MIT
#pragma once
// A 240 x 320 picture of rings as rgb565be words, after a header of 12
// bytes: a panel's frame as a device dumps it, which no size of the whole
// file reads (the rings make rows that follow each other only at 240).

#include <vector>

inline std::vector<char> PanelPictureAfterAHeader() {
  std::vector<char> file = {'P', 'X', 'L', 'T', 1, 0, 0, 0, 0x40, 0x01, 0, 0};
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      const unsigned level = static_cast<unsigned>(((x - 300) * (x - 300) + (y + 40) * (y + 40)) / 97) & 0xFF;
      const unsigned word = (level >> 3) << 11 | ((255 - level) >> 2) << 5 | (level >> 4);
      file.push_back(static_cast<char>(word >> 8));
      file.push_back(static_cast<char>(word & 0xFF));
    }
  return file;
}
