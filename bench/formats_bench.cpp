// SPDX-License-Identifier: MIT
// Pixels per second of the RAW drawing loop, the two writers and the BMP
// reader on a 4096 x 4096 picture held in memory. The writers write to
// /dev/null so that the figure is the conversion's, not the disk's. The
// reader is timed on a plain 32-bit file and on an RLE8 one whose stream
// ends at once (every pixel filled as skipped): both pay the same one pass.
// The dithering is timed on a band of 256 rows of a smooth picture with
// noise (as photographs have), on one thread and on as many as asked.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "formats/BMPReader.h"
#include "formats/BMPWriter.h"
#include "formats/ColorSurface.h"
#include "formats/Dither.h"
#include "formats/RAW.h"
#include "rtl/File.h"

namespace {

constexpr std::int32_t kSide = 4096;

formats::ColorSurface& Picture() {
  static formats::ColorSurface s = [] {
    formats::ColorSurface p(kSide, kSide);
    for (std::int32_t y = 0; y < kSide; ++y)
      for (std::int32_t x = 0; x < kSide; ++x)
        p.SetPixel(x, y, static_cast<formats::ColorValue>(x * 7919 + y) & 0xFFFFFF);
    return p;
  }();
  return s;
}

void DrawRAW(benchmark::State& state) {
  std::vector<std::uint8_t> file(2u * kSide * kSide);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 31);
  formats::ColorSurface& s = Picture();
  for (auto _ : state) {
    formats::DrawRAW(file.data(), file.size(), kSide, kSide, s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

template <class Save>
void Writer(benchmark::State& state, Save save) {
  const formats::ColorSurface& s = Picture();
  rtl::File out = rtl::File::Create("/dev/null");
  for (auto _ : state) save(s, out);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void SaveAsRAW(benchmark::State& state) {
  Writer(state, [](const formats::ColorSurface& s, rtl::File& f) { formats::SaveAsRAW(kSide, kSide, s, f); });
}
void SaveAsBMP(benchmark::State& state) {
  Writer(state, [](const formats::ColorSurface& s, rtl::File& f) { formats::SaveAsBMP(kSide, kSide, s, f); });
}

std::vector<std::uint8_t> EmptyRLE8() {
  std::vector<std::uint8_t> b(54 + 8 + 2);
  b[0] = 'B';
  b[1] = 'M';
  formats::StoreLE32(&b[2], static_cast<std::uint32_t>(b.size()));
  formats::StoreLE32(&b[10], 54 + 8);
  formats::StoreLE32(&b[14], 40);
  formats::StoreLE32(&b[18], kSide);
  formats::StoreLE32(&b[22], kSide);
  formats::StoreLE16(&b[26], 1);
  formats::StoreLE16(&b[28], 8);
  formats::StoreLE32(&b[30], 1);  // RLE8
  formats::StoreLE32(&b[46], 2);
  b[63] = 1;  // the stream: end of bitmap
  return b;
}

std::vector<std::uint8_t> Plain32() {
  std::vector<std::uint8_t> file;
  // Built from the writer's own header, then pixels of the picture.
  const formats::BMPHeader h = formats::BuildBMPHeader(kSide, kSide, formats::BMPFileSize(kSide, kSide));
  file.assign(h.begin(), h.end());
  file.resize(formats::BMPFileSize(kSide, kSide), 0x3C);
  return file;
}

void Read(benchmark::State& state, const std::vector<std::uint8_t>& file) {
  for (auto _ : state) {
    formats::ColorSurface s = formats::ReadBMP(file.data(), file.size());
    benchmark::DoNotOptimize(s.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
void ReadPlain32(benchmark::State& state) { Read(state, Plain32()); }
void ReadEmptyRLE8(benchmark::State& state) { Read(state, EmptyRLE8()); }

void Dithering(benchmark::State& state, formats::Dither method) {
  constexpr std::int32_t kRows = 256;
  std::vector<formats::ColorValue> band(std::size_t{kSide} * kRows);
  std::mt19937 noise(1);
  for (std::int32_t y = 0; y < kRows; ++y)
    for (std::int32_t x = 0; x < kSide; ++x) {
      const auto n = static_cast<unsigned>(noise() % 9);
      const unsigned r = (x / 16 + n) & 0xFF, g = (y + x / 32 + n) & 0xFF, b = (128 + n) & 0xFF;
      band[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] = formats::MakeColor(r, g, b);
    }
  formats::Ditherer dither(method, kSide, {}, static_cast<unsigned>(state.range(0)));
  std::vector<formats::ColorValue> rows(band.size());
  std::int32_t y = 0;
  for (auto _ : state) {
    rows = band;
    dither.Rows(rows.data(), kSide, kRows, y);
    y += kRows;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kRows);
}
void Ordered(benchmark::State& state) { Dithering(state, formats::Dither::kOrdered); }
void Diffusion(benchmark::State& state) { Dithering(state, formats::Dither::kDiffusion); }

BENCHMARK(DrawRAW)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAsRAW)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAsBMP)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPlain32)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadEmptyRLE8)->Unit(benchmark::kMillisecond);
BENCHMARK(Ordered)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Diffusion)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
