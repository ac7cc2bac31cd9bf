// SPDX-License-Identifier: MIT
#include "formats/Dither.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <vector>

namespace formats {
namespace {

// The 8 x 8 Bayer matrix, thresholds 0 to 63.
constexpr std::array<std::array<unsigned, 8>, 8> kBayer{{{0, 32, 8, 40, 2, 34, 10, 42},
                                                         {48, 16, 56, 24, 50, 18, 58, 26},
                                                         {12, 44, 4, 36, 14, 46, 6, 38},
                                                         {60, 28, 52, 20, 62, 30, 54, 22},
                                                         {3, 35, 11, 43, 1, 33, 9, 41},
                                                         {51, 19, 59, 27, 49, 17, 57, 25},
                                                         {15, 47, 7, 39, 13, 45, 5, 37},
                                                         {63, 31, 55, 23, 61, 29, 53, 21}}};

// The highest level whose value is at most v (0 to 255).
unsigned LevelBelow(unsigned v, unsigned bits) {
  unsigned q = v >> (8 - bits);
  if (q > 0 && LevelValue(q, bits) > v) --q;
  return q;
}

// The 8-bit value that truncates to `level`.
unsigned Truncating(unsigned level, unsigned bits) { return level << (8 - bits); }

}  // namespace

Ditherer::Ditherer(Dither method, std::int32_t width, const DitherLevels& levels, unsigned threads)
    : method_(method), width_(width), threads_(std::max(1u, threads)) {
  if (method_ == Dither::kOrdered) {
    ordered_.resize(std::size_t{3} * 64 * 256);
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned bits = levels.bits[i];
      for (unsigned t = 0; t < 64; ++t) {
        for (unsigned v = 0; v < 256; ++v) {
          unsigned q = LevelBelow(v, bits);
          if (q + 1 < (1u << bits)) {
            const unsigned low = LevelValue(q, bits), step = LevelValue(q + 1, bits) - low;
            // Up a level where the distance above `low`, in 64ths of a
            // step, passes the threshold's middle.
            if (128 * (v - low) > (2 * t + 1) * step) ++q;
          }
          ordered_[(i * 64 + t) * 256 + v] = static_cast<std::uint8_t>(Truncating(q, bits));
        }
      }
    }
  }
  if (method_ == Dither::kDiffusion) {
    constexpr int kWanted = 255 * 16 + 1;
    picks_.resize(std::size_t{3} * kWanted);
    for (unsigned i = 0; i < 3; ++i) {
      const unsigned bits = levels.bits[i];
      for (int want16 = 0; want16 < kWanted; ++want16) {
        const int want = (want16 + 8) >> 4;
        unsigned q = LevelBelow(static_cast<unsigned>(want), bits);
        if (q + 1 < (1u << bits) && 2 * want16 >= 16 * static_cast<int>(LevelValue(q, bits) + LevelValue(q + 1, bits)))
          ++q;
        picks_[i * kWanted + static_cast<unsigned>(want16)] = {static_cast<std::uint16_t>(16 * LevelValue(q, bits)),
                                                               static_cast<std::uint8_t>(Truncating(q, bits))};
      }
    }
    here_.assign(3 * static_cast<std::size_t>(width), 0);
    next_.assign(here_.size(), 0);
  }
}

void Ditherer::Row(ColorValue* row, std::int32_t y) {
  if (method_ == Dither::kOrdered) Ordered(row, y);
  if (method_ == Dither::kDiffusion) {
    Diffused(row, here_.data(), next_.data(), nullptr, nullptr);
    std::swap(here_, next_);
  }
}

void Ditherer::Rows(ColorValue* rows, std::size_t stride, std::int32_t count, std::int32_t y) {
  // A row waits for the one above to be a chunk ahead: too few rows or
  // pixels leave nothing to share.
  constexpr std::int32_t kFewestPixels = 512;
  const auto wanted = static_cast<std::int32_t>(std::min<unsigned>(threads_, static_cast<unsigned>(count)));
  if (method_ != Dither::kDiffusion || wanted < 2 || width_ < kFewestPixels) {
    for (std::int32_t i = 0; i < count; ++i) Row(rows + static_cast<std::size_t>(i) * stride, y + i);
    return;
  }
  // Row i takes its errors from errors[i % arrays] and leaves the next
  // row's in errors[(i + 1) % arrays], arrays being one more than the
  // threads: the row that writes an array again comes after, on the same
  // thread, the one that read it. The threads start once their number is
  // known (some may not be had).
  std::vector<std::vector<int>> errors(static_cast<std::size_t>(wanted) + 1);
  // Each row's progress on a cache line of its own, so that one row's
  // stores do not take the line from under the rows polling theirs.
  struct alignas(64) Progress {
    std::atomic<std::int32_t> pixels{0};
  };
  std::vector<Progress> done(static_cast<std::size_t>(count));
  std::atomic<std::int32_t> gate{0};  // the threads sharing the rows, once known
  const auto work = [&](std::int32_t first) {
    std::int32_t threads = 0;
    while ((threads = gate.load(std::memory_order_acquire)) == 0) std::this_thread::yield();
    const auto arrays = static_cast<std::size_t>(threads) + 1;
    for (std::int32_t i = first; i < count; i += threads) {
      const auto at = static_cast<std::size_t>(i);
      Diffused(rows + at * stride, errors[at % arrays].data(), errors[(at + 1) % arrays].data(),
               i > 0 ? &done[at - 1].pixels : nullptr, &done[at].pixels);
    }
  };
  std::vector<std::thread> pool;
  for (std::int32_t t = 1; t < wanted; ++t) {
    try {
      pool.emplace_back(work, t);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the rows are shared by fewer
    }
  }
  const auto threads = static_cast<std::int32_t>(pool.size()) + 1;
  const auto arrays = static_cast<std::size_t>(threads) + 1;
  errors.resize(arrays);
  errors[0] = std::move(here_);
  for (std::size_t k = 1; k < arrays; ++k) errors[k].resize(errors[0].size());
  gate.store(threads, std::memory_order_release);
  work(0);
  for (std::thread& t : pool) t.join();
  here_ = std::move(errors[static_cast<std::size_t>(count) % arrays]);
  next_.resize(here_.size());
}

void Ditherer::Ordered(ColorValue* row, std::int32_t y) const {
  const std::uint8_t* table = ordered_.data();
  const auto& thresholds = kBayer[static_cast<std::size_t>(y & 7)];
  for (std::int32_t x = 0; x < width_; ++x) {
    const std::size_t t = thresholds[static_cast<std::size_t>(x & 7)];
    const ColorValue c = row[x];
    row[x] = MakeColor(table[t * 256 + (c & 0xFFu)], table[(64 + t) * 256 + ((c >> 8) & 0xFFu)],
                       table[(128 + t) * 256 + ((c >> 16) & 0xFFu)]);
  }
}

namespace {

// A pause in a wait for another thread, easing the processor's pipeline.
inline void Relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// What one channel carries along a row: into the next pixel, and into the
// two pixels below this one's left and this one.
struct Carried {
  int right = 0;
  int belowLeft = 0;
  int below = 0;
};

}  // namespace

void Ditherer::Diffused(ColorValue* row, const int* here, int* next, const std::atomic<std::int32_t>* above,
                        std::atomic<std::int32_t>* done) const {
  constexpr std::size_t kWanted = 255 * 16 + 1;
  constexpr std::size_t kChunk = 128;  // pixels between looks at the row above
  // here[x] and next[x]: the errors carried into pixel x of this row and
  // of the next. What a pixel carries right, and what it leaves to the
  // three pixels below, are kept in registers until they are whole, so
  // that no pixel waits for a store the one before made; the three
  // channels are written out, for the processor to run side by side.
  const Pick* picks = picks_.data();
  const auto width = static_cast<std::size_t>(width_);
  Carried red, green, blue;
  const auto channel = [&](std::size_t x, std::size_t i, unsigned value, Carried& c) __attribute__((always_inline)) {
    // Errors past black or white are not carried on: they cannot be paid
    // back.
    const int want16 = std::clamp(static_cast<int>(value) * 16 + here[3 * x + i] + c.right, 0, 255 * 16);
    const Pick pick = picks[i * kWanted + static_cast<std::size_t>(want16)];
    const int error = want16 - static_cast<int>(pick.value16);
    c.right = error * 7 / 16;
    if (x > 0) next[3 * (x - 1) + i] = c.belowLeft + error * 3 / 16;
    c.belowLeft = c.below + error * 5 / 16;
    c.below = error / 16;
    return static_cast<std::uint32_t>(pick.truncating);
  };
  for (std::size_t x0 = 0; x0 < width; x0 += kChunk) {
    const std::size_t x1 = std::min(width, x0 + kChunk);
    // here[x] is whole once the row above has done pixel x + 1 (or the
    // whole row, its last error stored).
    if (above != nullptr) {
      const auto need = static_cast<std::int32_t>(std::min(width, x1 + 1));
      // A short wait is spun, a longer one given up to the system.
      for (int spins = 0; above->load(std::memory_order_acquire) < need; ++spins) {
        if (spins < 2000)
          Relax();
        else
          std::this_thread::yield();
      }
    }
    for (std::size_t x = x0; x < x1; ++x) {
      const ColorValue c = row[x];
      const std::uint32_t r = channel(x, 0, c & 0xFFu, red);
      const std::uint32_t g = channel(x, 1, (c >> 8) & 0xFFu, green);
      const std::uint32_t b = channel(x, 2, (c >> 16) & 0xFFu, blue);
      row[x] = MakeColor(r, g, b);
    }
    if (done != nullptr && x1 < width) done->store(static_cast<std::int32_t>(x1), std::memory_order_release);
  }
  if (width > 0) {
    next[3 * (width - 1)] = red.belowLeft;
    next[3 * (width - 1) + 1] = green.belowLeft;
    next[3 * (width - 1) + 2] = blue.belowLeft;
  }
  if (done != nullptr) done->store(static_cast<std::int32_t>(width), std::memory_order_release);
}

std::optional<Dither> DitherNamed(const std::string& name) {
  if (name == "none") return Dither::kNone;
  if (name == "ordered") return Dither::kOrdered;
  if (name == "diffusion") return Dither::kDiffusion;
  return std::nullopt;
}

void DitherFor565(ColorSurface& picture, Dither method) {
  Ditherer dither(method, picture.Width());
  for (std::int32_t y = 0; y < picture.Height(); ++y) dither.Row(picture.Row(y), y);
}

}  // namespace formats
