// SPDX-License-Identifier: MIT
#include "cli/Preview.h"

#include <algorithm>
#include <cstdlib>

#include "conversion/codecs/LibraryPicture.h"
#include "formats/FileSurfaces.h"
#include "formats/PixelFormats.h"
#include "formats/RowStages.h"
#include "rtl/HeapBlock.h"
#include "rtl/ReplacingFile.h"

namespace cli {
namespace {

// Reads a conversion's RAW output back and writes it as a PNG, alone or beside the source picture.
// Two row sinks gather what that needs while the conversion runs: one notes the size on its way to
// the sink it wraps, the other keeps the rows as RGB bytes. Both fill variables the caller owns,
// so these hold the whole picture only once the conversion has finished. WritePreview and
// WriteComparison each build their image in memory and hand it to WritePng.
class SizeNotedSink final : public conversion::RowSink {
 public:
  SizeNotedSink(std::unique_ptr<conversion::RowSink> inner, formats::PictureSize& size)
      : inner_(std::move(inner)), size_(size) {}
  formats::RowPacking Packing() const override { return inner_->Packing(); }
  bool BottomUp() const override { return inner_->BottomUp(); }
  void TakeAlpha(formats::RowAlpha alpha) override { inner_->TakeAlpha(alpha); }
  void Begin(formats::PictureSize size) override {
    size_ = size;
    inner_->Begin(size);
    // Read after the inner sink has begun, when it knows the picture's size, so that both sinks
    // work in bands of the same height.
    bandRows_ = inner_->BandRows();
  }
  std::uint8_t* Next() override { return inner_->Next(); }
  void Put(std::int32_t rows) override { inner_->Put(rows); }
  void Finish() override { inner_->Finish(); }

 private:
  std::unique_ptr<conversion::RowSink> inner_;
  // The caller's variable, which must outlive the sink; it is set in Begin, before the inner sink
  // sees the picture.
  formats::PictureSize& size_;
};

class RgbRowsSink final : public conversion::RowSink {
 public:
  explicit RgbRowsSink(std::vector<std::uint8_t>& rgb) : rgb_(rgb) {}
  formats::RowPacking Packing() const override { return {formats::RowPacking::Kind::kRgb}; }
  void Begin(formats::PictureSize size) override {
    SizeBands(size);
    rgb_.assign(static_cast<std::size_t>(size.Width()) * static_cast<std::size_t>(size.Height()) * 3, 0);
  }
  // Rows go straight into the caller's vector, at the first row not yet put, so Put has nothing to
  // copy and only moves that point down. Begin must have sized the vector before this is called.
  std::uint8_t* Next() override { return rgb_.data() + static_cast<std::size_t>(rows_) * rowBytes_; }
  void Put(std::int32_t rows) override { rows_ += rows; }
  void Finish() override {}

 private:
  std::vector<std::uint8_t>& rgb_;
  std::int32_t rows_ = 0;
};

// Writes `rows` rows of `rowBytes` at `bytes` as a PNG at `path`.
void WritePng(const std::string& path, std::int32_t width, std::int32_t height, bool alpha,
              const std::vector<std::uint8_t>& bytes) {
  rtl::ReplacingFile file(path);
  conversion::codecs::PngWriter png(width, height, file.Out(), alpha);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
  for (std::int32_t y = 0; y < height; ++y) png.Row(bytes.data() + static_cast<std::size_t>(y) * rowBytes);
  png.Finish();
  // Last on purpose: an exception while the rows are written leaves before this line, so an
  // incomplete PNG does not replace the file at `path`.
  file.Commit();
}

}  // namespace

std::unique_ptr<conversion::RowSink> SizeNoted(std::unique_ptr<conversion::RowSink> inner, formats::PictureSize& size) {
  return std::make_unique<SizeNotedSink>(std::move(inner), size);
}

std::unique_ptr<conversion::RowSink> RgbRowsInto(std::vector<std::uint8_t>& rgb) {
  return std::make_unique<RgbRowsSink>(rgb);
}

void WritePreview(const std::string& path, formats::RAWLayout layout, formats::PictureSize size,
                  const std::vector<std::uint8_t>& raw) {
  const formats::RAWFileSurface panel(raw.data(), raw.size(), size, layout);
  const bool alpha = formats::FormatOf(layout).HasAlpha();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(size.Width()) * static_cast<std::size_t>(size.Height()) * (alpha ? 4 : 3));
  for (std::int32_t y = 0; y < size.Height(); ++y)
    for (std::int32_t x = 0; x < size.Width(); ++x) {
      const formats::ColorValue c = panel.Pixel(x, y);
      bytes.insert(bytes.end(),
                   {static_cast<std::uint8_t>(formats::RedOf(c)), static_cast<std::uint8_t>(formats::GreenOf(c)),
                    static_cast<std::uint8_t>(formats::BlueOf(c))});
      // Alpha is the top byte of the colour value. It makes the pixel 4 bytes, matching the row
      // length WritePng works out from the same flag.
      if (alpha) bytes.push_back(static_cast<std::uint8_t>(c >> 24));
    }
  WritePng(path, size.Width(), size.Height(), alpha, bytes);
}

void WriteComparison(const std::string& path, formats::RAWLayout layout, formats::PictureSize size,
                     const std::vector<std::uint8_t>& raw, const std::vector<std::uint8_t>& rgb,
                     formats::ColorValue background) {
  const formats::PixelFormat& f = formats::FormatOf(layout);
  const formats::RAWFileSurface panel(raw.data(), raw.size(), size, layout);
  const bool alpha = f.HasAlpha();
  // One level of each channel (red, green, blue) shows as 128.
  unsigned scale[3];
  const char channels[3] = {'r', 'g', 'b'};
  for (int c = 0; c < 3; ++c) {
    // A grey format has one depth, under 'y', which then serves all three channels.
    const unsigned bits = f.BitsOf('y') > 0 ? f.BitsOf('y') : f.BitsOf(channels[c]);
    // With 5 bits one level is about 256 >> 5 = 8 steps of 255, so the factor is 128 / 8 = 16;
    // with 6 bits it is 128 / 4 = 32. A channel the format lacks takes 128, since the division
    // would give 0 and hide its differences.
    scale[c] = bits == 0 || bits >= 8 ? 128 : 128 / (256u >> bits);
  }
  constexpr std::int32_t kGap = 4;
  const auto w = static_cast<std::size_t>(size.Width()), h = static_cast<std::size_t>(size.Height());
  // Three pictures and two gaps: for a width of 100, 308 pixels, with the RAW picture starting at
  // column 104 and the difference at 208. The gaps are never written below and keep the grey fill.
  const std::size_t outWidth = 3 * w + 2 * std::size_t{kGap};
  std::vector<std::uint8_t> bytes(outWidth * h * 3, 0x80);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      // `rgb` must hold 3 bytes for each of the w x h pixels, rows unpadded; its length is not
      // checked here.
      const std::uint8_t* source = rgb.data() + 3 * (y * w + x);
      formats::ColorValue shown = panel.Pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      if (alpha) {
        const std::uint8_t px[4] = {
            static_cast<std::uint8_t>(formats::RedOf(shown)), static_cast<std::uint8_t>(formats::GreenOf(shown)),
            static_cast<std::uint8_t>(formats::BlueOf(shown)), static_cast<std::uint8_t>(shown >> 24)};
        // The source rows were already laid over a background, so the RAW pixel has to be laid
        // over the same one, or the difference would show the background too.
        shown = formats::Composited(px, formats::RowAlpha::kStraight, background);
      }
      const std::uint8_t panelRgb[3] = {static_cast<std::uint8_t>(formats::RedOf(shown)),
                                        static_cast<std::uint8_t>(formats::GreenOf(shown)),
                                        static_cast<std::uint8_t>(formats::BlueOf(shown))};
      std::uint8_t* row = bytes.data() + 3 * y * outWidth;
      for (int c = 0; c < 3; ++c) {
        row[3 * x + static_cast<std::size_t>(c)] = source[c];
        row[3 * (w + kGap + x) + static_cast<std::size_t>(c)] = panelRgb[c];
        const unsigned diff = static_cast<unsigned>(std::abs(int{source[c]} - int{panelRgb[c]})) * scale[c];
        // Capped because larger differences pass a byte: two levels of a 5-bit channel, 16 steps
        // times 16, make 256 and show as 255.
        row[3 * (2 * (w + kGap) + x) + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::min(255u, diff));
      }
    }
  WritePng(path, static_cast<std::int32_t>(outWidth), size.Height(), false, bytes);
}

}  // namespace cli
