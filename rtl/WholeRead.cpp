// SPDX-License-Identifier: MIT
#include "rtl/WholeRead.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "rtl/System.h"

namespace rtl {
namespace {

// A part is worth a thread of its own from this size.
constexpr std::size_t kLeastPart = std::size_t{4} << 20;
constexpr std::size_t kMostParts = 4;
constexpr std::size_t kPiece = std::size_t{1} << 20;  // one read of a part
constexpr std::size_t kPage = 4096;

// Copies what the system holds of [from, end) of the file and returns
// where it stopped: at `end`, or where a byte was not held, the file ended
// or a read failed (the ordered read then finds out which).
std::size_t CopyHeld(int fd, std::uint8_t* to, std::size_t from, std::size_t end) noexcept {
  while (from < end) {
    const std::ptrdiff_t n =
        sys::ReadHeldAt(fd, to + from, std::min(end - from, kPiece), static_cast<std::int64_t>(from));
    if (n <= 0) break;
    from += static_cast<std::size_t>(n);
  }
  return from;
}

}  // namespace

void ReadWhole(File& file, std::uint8_t* to, std::size_t count) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = std::min({kMostParts, cores, count / kLeastPart});
  if (parts < 2) {
    file.ReadAt(0, to, count);
    return;
  }
  // Parts of whole pages, so that no page is made by two threads; the last
  // one ends at `count`.
  const std::size_t per = ((count - 1) / parts + 1 + kPage - 1) / kPage * kPage;
  const auto startOf = [&](std::size_t i) { return i >= parts ? count : std::min(count, i * per); };
  std::vector<std::size_t> stops(parts);
  // A file whose start is not held is read in order, with no thread.
  stops[0] = CopyHeld(file.Descriptor(), to, 0, std::min(count, kPiece));
  if (stops[0] == 0) {
    file.ReadAt(0, to, count);
    return;
  }
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t i = 1; i < parts; ++i) {
      stops[i] = startOf(i);
      try {
        helpers.emplace_back([&stops, &file, to, i, from = startOf(i), end = startOf(i + 1)] {
          stops[i] = CopyHeld(file.Descriptor(), to, from, end);
        });
      } catch (const std::system_error&) {
        // No thread to be had: this part is read in order below.
      }
    }
    stops[0] = CopyHeld(file.Descriptor(), to, stops[0], startOf(1));
  }  // the helpers are joined
  for (std::size_t i = 0; i < parts; ++i)
    if (stops[i] < startOf(i + 1))
      file.ReadAt(static_cast<std::int64_t>(stops[i]), to + stops[i], startOf(i + 1) - stops[i]);
}

}  // namespace rtl
