// SPDX-License-Identifier: MIT
// Pictures read where they lie in a file's bytes show and save exactly as
// the same pictures decoded into a surface of their own.
#include "formats/FileSurfaces.h"

#include <gtest/gtest.h>

#include "formats/BMPReader.h"
#include "formats/BMPWriter.h"
#include "formats/CArray.h"
#include "formats/PictureErrors.h"
#include "formats/PixelSpans.h"
#include "formats/RAW.h"
#include "tests/formats/BMPFixtures.h"
#include "tests/formats/Fixtures.h"

namespace {

using formats::ColorSurface;
using formats::PictureSize;
using formats::RAWLayout;

constexpr RAWLayout kLayouts[] = {RAWLayout::kRGB565BE, RAWLayout::kRGB565LE, RAWLayout::kBGR565BE,
                                  RAWLayout::kBGR565LE};

// Every output the writers make of a picture, from `s`.
template <class S>
std::vector<std::vector<unsigned char>> Outputs(PictureSize size, const S& s) {
  std::vector<std::vector<unsigned char>> out;
  for (const RAWLayout layout : kLayouts)
    out.push_back(Written([&](rtl::ByteSink& f) { formats::SaveAsRAW(size, s, f, layout); }));
  out.push_back(Written([&](rtl::ByteSink& f) { formats::SaveAsBMP(size, s, f); }));
  out.push_back(Written([&](rtl::ByteSink& f) { formats::SaveAsCArray(size, s, RAWLayout::kRGB565LE, "a", f); }));
  return out;
}

template <class A, class B>
void ExpectSamePixels(const A& a, const B& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (std::int32_t y = 0; y < a.Height(); ++y)
    for (std::int32_t x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

}  // namespace

// Every word in every layout, a picture wider than a band's buffer rows;
// outside the picture a read gives white; a copy of its own holds the same.
TEST(FileSurfaces, RAWWordsShowAndSaveAsDecodedOnes) {
  constexpr std::int32_t kWidth = 256, kHeight = 257;
  const PictureSize size = PictureSize::Checked(kWidth, kHeight);
  std::vector<std::uint8_t> file(2 * kWidth * kHeight + 3);  // bytes past the picture are ignored
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>((i * 40503u) >> 3);
  for (const RAWLayout layout : kLayouts) {
    SCOPED_TRACE(static_cast<int>(layout));
    ColorSurface colours(kWidth, kHeight);
    formats::DrawRAW(file.data(), file.size(), size, colours, layout);
    const formats::RAWFileSurface words(file.data(), file.size(), size, layout);
    ExpectSamePixels(words, colours);
    ExpectSamePixels(words.OwnedCopy(), colours);
    EXPECT_EQ(Outputs(size, words), Outputs(size, colours));
    EXPECT_EQ(words.Pixel(kWidth, 0), 0xFFFFFFFFu);
    EXPECT_EQ(words.Pixel(0, -1), 0xFFFFFFFFu);
  }
  EXPECT_THROW(formats::RAWFileSurface(file.data(), 2 * kWidth * kHeight - 1, size, RAWLayout::kRGB565BE),
               formats::PictureSizeError);
}

// Each kind of BMP taken in its file (24-bit both row orders, 32-bit with the
// usual and with other masks, 16-bit), read and saved as the reader's
// picture; palette and RLE files are left to the decoder, and a file cut
// short is refused as the reader refuses it.
TEST(FileSurfaces, BMPRowsShowAndSaveAsDecodedOnes) {
  const auto bitFields = [](std::uint16_t bpp, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    constexpr std::int32_t kW = 5, kH = 3;
    const std::size_t stride = (kW * bpp / 8 + 3) / 4 * 4;
    Bytes f = Headers(kW, kH, bpp, 3, 3, stride * kH);  // room for the masks after the header
    formats::StoreLE32(&f[formats::bmp::kClrUsed], 0);
    formats::StoreLE32(&f[PaletteEntry(0)], r);
    formats::StoreLE32(&f[PaletteEntry(1)], g);
    formats::StoreLE32(&f[PaletteEntry(2)], b);
    for (std::size_t i = 0; i < stride * kH; ++i) f.push_back(static_cast<std::uint8_t>(i * 151 + 7));
    return f;
  };
  const Bytes files[] = {TwentyFourBitBMP(),
                         TwentyFourBitBMP(true),
                         bitFields(32, 0xFF0000, 0xFF00, 0xFF),
                         bitFields(32, 0x3FF00000, 0xFFC00, 0x3FF),
                         bitFields(16, 0xF800, 0x7E0, 0x1F),
                         bitFields(16, 0x7C00, 0x3E0, 0x1F)};
  for (const Bytes& f : files) {
    SCOPED_TRACE(&f - files);
    const ColorSurface decoded = formats::ReadBMP(f.data(), f.size());
    const auto rows = formats::BMPFileSurface::Over(f.data(), f.size());
    ASSERT_TRUE(rows.has_value());
    ExpectSamePixels(*rows, decoded);
    ExpectSamePixels(rows->OwnedCopy(), decoded);
    const PictureSize size = PictureSize::Checked(decoded.Width(), decoded.Height());
    EXPECT_EQ(Outputs(size, *rows), Outputs(size, decoded));
    EXPECT_EQ(rows->Pixel(-1, 0), 0xFFFFFFFFu);
    const Bytes cut(f.begin(), f.end() - 4);
    EXPECT_THROW(formats::BMPFileSurface::Over(cut.data(), cut.size()), formats::StreamReadError);
  }
  Bytes withPixel = Headers(1, 1, 8, 0, 1, 4);
  Append(withPixel, {0, 0, 0, 0});
  EXPECT_FALSE(formats::BMPFileSurface::Over(withPixel.data(), withPixel.size()).has_value());
}

// The span loops give each pixel's colour as the byte-by-byte reading
// does, for every span length around their groups of four, every layout,
// and read nothing past the span (each span is a block of its own size,
// which the sanitizer build checks).
TEST(PixelSpans, GiveWhatTheBytesSay) {
  const auto same = [](formats::ColorValue c) { return c; };
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  // Past 32 pixels, so that the loops that take 8 or 16 pixels at a time
  // run their wide steps and their ends.
  for (std::int32_t count = 0; count <= 41; ++count) {
    SCOPED_TRACE(count);
    std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(count)), bgrx(4 * static_cast<std::size_t>(count)),
        raw(2 * static_cast<std::size_t>(count));
    for (auto* bytes : {&bgr, &bgrx, &raw})
      for (std::uint8_t& b : *bytes) b = next();
    std::vector<formats::ColorValue> got(static_cast<std::size_t>(count));
    std::vector<std::uint16_t> words(static_cast<std::size_t>(count));
    const auto word = [](formats::ColorValue c) {
      return formats::AsLayoutWord<RAWLayout::kBGR565LE>(formats::detail::EncodeWord<RAWLayout::kBGR565LE>(c));
    };
    // Each of the 24-bit loops this processor can run, as values and as words.
    std::vector<void (*)(const std::uint8_t*, std::int32_t, formats::ColorValue*, decltype(same))> values = {
        formats::detail::ConvertBgrSpanPlain<formats::ColorValue, decltype(same)>};
    std::vector<void (*)(const std::uint8_t*, std::int32_t, std::uint16_t*, decltype(word))> wordLoops = {
        formats::detail::ConvertBgrSpanPlain<std::uint16_t, decltype(word)>};
#ifdef PIX_SSSE3_SPANS
    if (formats::detail::HasSsse3()) {
      values.push_back(formats::detail::ConvertBgrSpanSsse3<formats::ColorValue, decltype(same)>);
      wordLoops.push_back(formats::detail::ConvertBgrSpanSsse3<std::uint16_t, decltype(word)>);
    }
#endif
    for (std::size_t loop = 0; loop < values.size(); ++loop) {
      values[loop](bgr.data(), count, got.data(), same);
      wordLoops[loop](bgr.data(), count, words.data(), word);
      for (std::int32_t x = 0; x < count; ++x) {
        const std::uint8_t* p = &bgr[3 * static_cast<std::size_t>(x)];
        ASSERT_EQ(got[static_cast<std::size_t>(x)], formats::MakeColor(p[2], p[1], p[0]))
            << "24-bit " << loop << " " << x;
        ASSERT_EQ(words[static_cast<std::size_t>(x)], word(formats::MakeColor(p[2], p[1], p[0])))
            << "24-bit words " << loop << " " << x;
      }
    }
    formats::ConvertBgrxSpan(bgrx.data(), count, got.data(), same);
    for (std::int32_t x = 0; x < count; ++x) {
      const std::uint8_t* p = &bgrx[4 * static_cast<std::size_t>(x)];
      ASSERT_EQ(got[static_cast<std::size_t>(x)], formats::MakeColor(p[2], p[1], p[0])) << "32-bit " << x;
    }
    for (const RAWLayout layout : kLayouts) {
      formats::WithLayout(layout, [&]<RAWLayout L>() {
        if constexpr (formats::FormatOf(L).bits == 16) {
          formats::ConvertRAWSpan<L>(raw.data(), count, got.data(), same);
          for (std::int32_t x = 0; x < count; ++x)
            ASSERT_EQ(got[static_cast<std::size_t>(x)],
                      formats::detail::DecodeWord<L>(formats::LoadWord<L>(&raw[2 * static_cast<std::size_t>(x)])))
                << "RAW " << static_cast<int>(layout) << " " << x;
        }
      });
    }
  }
}
