// Pixels per second of the RAW drawing loop and the two writers on a 4096 x
// 4096 picture held in memory. The writers write to /dev/null so that the
// figure is the conversion's, not the disk's.

#include <benchmark/benchmark.h>

#include <vector>

#include "formats/BmpWriter.h"
#include "formats/MemorySurface.h"
#include "formats/Raw.h"

namespace {

constexpr std::int32_t kSide = 4096;

formats::MemorySurface& Picture() {
  static formats::MemorySurface s = [] {
    formats::MemorySurface p(kSide, kSide);
    for (std::int32_t y = 0; y < kSide; ++y)
      for (std::int32_t x = 0; x < kSide; ++x) p.SetPixel(x, y, static_cast<formats::ColorValue>(x * 7919 + y) & 0xFFFFFF);
    return p;
  }();
  return s;
}

void DrawRAW(benchmark::State& state) {
  std::vector<std::uint8_t> file(2u * kSide * kSide);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 31);
  formats::MemorySurface& s = Picture();
  for (auto _ : state) {
    formats::DrawRAW(file.data(), file.size(), kSide, kSide, s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

template <class Save>
void Writer(benchmark::State& state, Save save) {
  const formats::MemorySurface& s = Picture();
  rtl::File out = rtl::File::Create("/dev/null");
  for (auto _ : state) save(s, out);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void SaveAsRAW(benchmark::State& state) {
  Writer(state, [](const formats::MemorySurface& s, rtl::File& f) { formats::SaveAsRAW(kSide, kSide, s, f); });
}
void SaveAsBMP(benchmark::State& state) {
  Writer(state, [](const formats::MemorySurface& s, rtl::File& f) { formats::SaveAsBMP(kSide, kSide, s, f); });
}

BENCHMARK(DrawRAW)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAsRAW)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAsBMP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
