// SPDX-License-Identifier: MIT
#pragma once
// Writing a picture's rows through small buffers that are filled again for
// each band of rows, instead of a block of the whole file: a save then needs
// no memory beyond the picture itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "rtl/BandWriter.h"
#include "rtl/ByteSink.h"

namespace formats {

// About this many bytes a band: large writes, and a buffer that stays in
// the processor's cache.
constexpr std::size_t kBandBytes = std::size_t{256} << 10;

// Writes `rows` rows of `rowBytes` bytes to `out`, in the file's order, a
// band at a time: fill(first, count, dst) puts the file's rows first ..
// first + count - 1 at dst (aligned for any word). One row is a band at
// least, however long.
// How many rows of `rowBytes` bytes WriteRowBands puts in a band of a
// `rows`-row file: 1 at least, `rows` at most.
inline std::int32_t BandRows(std::size_t rowBytes, std::int32_t rows) {
  if (rows <= 0 || rowBytes == 0) return 0;
  return static_cast<std::int32_t>(std::clamp<std::size_t>(kBandBytes / rowBytes, 1, static_cast<std::size_t>(rows)));
}

// From this many bands on, they are written on a thread of their own while
// the next ones are filled (BandWriter); a small file is written as it is
// filled, with no thread to start.
constexpr std::int32_t kBandsForWriter = 4;

// Whether a file of `rows` rows in bands of `bandRows` is written on a
// thread of its own.
constexpr bool BandsOnOwnThread(std::int32_t rows, std::int32_t bandRows) { return rows / bandRows >= kBandsForWriter; }

template <class Fill>
void WriteRowBands(rtl::ByteSink& out, std::size_t rowBytes, std::int32_t rows, Fill fill) {
  const std::int32_t bandRows = BandRows(rowBytes, rows);
  if (bandRows == 0) return;
  rtl::BandWriter writer(out, static_cast<std::size_t>(bandRows) * rowBytes, BandsOnOwnThread(rows, bandRows));
  for (std::int32_t first = 0; first < rows; first += bandRows) {
    const std::int32_t count = std::min(bandRows, rows - first);
    std::uint8_t* band = writer.Next();
    fill(first, count, band);
    writer.Write(static_cast<std::size_t>(count) * rowBytes);
  }
  writer.Finish();
}

}  // namespace formats
