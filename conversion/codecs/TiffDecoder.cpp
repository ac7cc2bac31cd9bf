// SPDX-License-Identifier: MIT
// The first page of a TIFF through libtiff, with its allocations capped
// and its messages kept for the refusal instead of printed.

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "conversion/codecs/Decoders.h"
#include "conversion/codecs/TiffAlpha.h"
#include "conversion/codecs/Turn.h"
#include "rtl/HeapBlock.h"

namespace conversion::codecs {
namespace {

// libtiff's RGBA words hold red in the low byte: in memory, on this byte
// order, they are the canvas's R G B A bytes.
static_assert(std::endian::native == std::endian::little);

struct Source {
  PictureSource& in;
  toff_t at = 0;
  std::string error;
  const std::uint8_t* mapped = nullptr;  // the whole file, where libtiff is given it as a mapping
};

tsize_t Read(thandle_t h, tdata_t to, tsize_t count) {
  auto* source = static_cast<Source*>(h);
  if (count <= 0) return 0;
  const std::size_t n = source->in.Read(source->at, static_cast<std::uint8_t*>(to), static_cast<std::size_t>(count));
  source->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* source = static_cast<Source*>(h);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = source->at;
  if (whence == SEEK_END) base = source->in.Size();
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  source->at = base + offset;
  return source->at;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<Source*>(h)->in.Size(); }
// The file is read, not mapped ("rm"), whether it is in memory or not, so
// that libtiff reads it one way; but for uncompressed tiles (see
// OpenTiff).
int Map(thandle_t h, tdata_t* base, toff_t* size) {
  const auto* source = static_cast<Source*>(h);
  if (source->mapped == nullptr) return 0;
  *base = const_cast<std::uint8_t*>(source->mapped);  // libtiff only reads through it
  *size = source->in.Size();
  return 1;
}
void Unmap(thandle_t, tdata_t, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* in = static_cast<Source*>(user);
  if (in->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    in->error = text;
  }
  return 1;
}
int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const noexcept { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
  void operator()(TIFF* t) const noexcept { TIFFClose(t); }
};

[[noreturn]] void Refuse(const Source& in, const char* fallback) {
  RefuseDecoding("TIFF", in.error.empty() ? fallback : in.error);
}

// How the stored rows of a picture in orientations 1 to 4 become the
// picture: each is one of its rows, the rows or the pixels of each row in
// the other order. (libtiff's RGBA reader, asked for the picture upright,
// flips orientations 5 to 8 as 1 to 4 and never swaps rows for columns:
// those are turned here, pixel by pixel, see ReadTurned.)
struct Flips {
  bool vertical = false, horizontal = false;
};
std::optional<Flips> FlipsOf(std::uint16_t orientation) {
  if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_BOTLEFT) return std::nullopt;
  return Flips{orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT,
               orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT};
}

// The rows a band takes when the picture is read a band at a time for a
// canvas of words: whole strips (or rows of tiles), so that none is decoded
// twice, as many as fit about 1 MiB of RGBA; 0 where the picture is one
// strip, which is read whole.
std::uint32_t BandRows(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
  std::uint32_t unit = 0;
  if (TIFFIsTiled(tiff) != 0 ? TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit) != 1
                             : TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit) != 1)
    return 0;
  if (unit == 0 || unit >= height) return 0;
  constexpr std::uint64_t kBandBytes = std::uint64_t{1} << 20;
  const std::uint64_t unitBytes = std::uint64_t{unit} * width * 4;
  if (unitBytes >= kBandBytes) return unit;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(height, unit * (kBandBytes / unitBytes)));
}

// libtiff's RGBA reader giving the picture's stored rows a band at a time,
// as they are stored (no flips), with the alpha read apart put in.
class StoredBands {
 public:
  StoredBands(TIFF* tiff, Source& source, std::uint16_t orientation, std::uint32_t width, std::uint32_t band,
              const std::optional<TiffAlpha>& apart)
      : source_(source), width_(width), raster_(std::size_t{band} * width * 4), apart_(apart) {
    char why[1024] = "";
    if (TIFFRGBAImageBegin(&image_, tiff, 1, why) != 1) {
      if (source.error.empty()) source.error = why;
      Refuse(source, "its pixels cannot be read");
    }
    begun_ = true;
    image_.req_orientation = orientation;  // the orientation the rows are stored in
  }
  ~StoredBands() {
    if (begun_) TIFFRGBAImageEnd(&image_);
  }
  StoredBands(const StoredBands&) = delete;
  StoredBands& operator=(const StoredBands&) = delete;

  // The stored rows from `first`, `rows` of them, 4 bytes a pixel.
  const std::uint8_t* Read(std::uint32_t first, std::uint32_t rows) {
    image_.row_offset = static_cast<int>(first);
    if (TIFFRGBAImageGet(&image_, reinterpret_cast<std::uint32_t*>(raster_.Data()), width_, rows) != 1)
      Refuse(source_, "its pixels cannot be read");
    if (apart_) apart_->Put(raster_.Data(), first, rows);
    return raster_.Data();
  }

 private:
  Source& source_;
  std::uint32_t width_;
  rtl::HeapBlock raster_;
  const std::optional<TiffAlpha>& apart_;
  TIFFRGBAImage image_{};
  bool begun_ = false;
};

// Reads the picture a band of `band` stored rows at a time, as stored, and
// puts each row on the canvas of words in the picture's order: a picture
// stored bottom row first from its last band up.
void ReadBands(TIFF* tiff, Source& source, RgbaCanvas& canvas, std::uint32_t band, std::uint16_t orientation,
               Flips flips, const std::optional<TiffAlpha>& apart) {
  const auto width = static_cast<std::uint32_t>(canvas.Width());
  const auto height = static_cast<std::uint32_t>(canvas.Height());
  const std::size_t rowBytes = canvas.RowBytes();
  StoredBands stored(tiff, source, orientation, width, band, apart);
  const std::uint32_t bands = height / band + (height % band != 0 ? 1 : 0);
  std::int32_t y = 0;
  for (std::uint32_t k = 0; k < bands; ++k) {
    const std::uint32_t first = (flips.vertical ? bands - 1 - k : k) * band;
    const std::uint32_t rows = std::min(band, height - first);
    const std::uint8_t* raster = stored.Read(first, rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint8_t* from = raster + (flips.vertical ? rows - 1 - r : r) * rowBytes;
      std::uint8_t* to = canvas.Row(y++);
      if (!flips.horizontal) {
        std::memcpy(to, from, rowBytes);
        continue;
      }
      for (std::uint32_t x = 0; x < width; ++x)
        std::memcpy(to + std::size_t{x} * 4, from + rowBytes - 4 - std::size_t{x} * 4, 4);
    }
  }
}

// Every strip (or tile) the picture needs is in the file, and an
// uncompressed one holds all its bytes: libtiff's RGBA reader makes up the
// rows of strips a file lacks where their size can be guessed, on one road
// and not on another.
void CheckStripsPresent(TIFF* tiff, const Source& source, std::uint32_t height) {
  if (height == 0) return;
  const bool tiled = TIFFIsTiled(tiff) != 0;
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  const std::uint64_t size = source.in.Size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, i), bytes = TIFFGetStrileByteCount(tiff, i);
    const char* what = tiled ? "tile" : "strip";
    if (bytes == 0 || offset > size || bytes > size - offset)
      RefuseDecoding("TIFF", std::string("its ") + what + " " + std::to_string(i) + " is missing");
    if (compression != COMPRESSION_NONE) continue;
    std::uint64_t needed = 0;
    if (tiled) {
      needed = static_cast<std::uint64_t>(TIFFTileSize64(tiff));
    } else {
      // The last strip of each plane holds only the rows left.
      const std::uint32_t perStrip = std::clamp(rowsPerStrip, 1u, height);
      const std::uint32_t first = i % ((height + perStrip - 1) / perStrip) * perStrip;
      const std::uint32_t rows = std::min(perStrip, height - first);
      needed = static_cast<std::uint64_t>(TIFFVStripSize64(tiff, rows));
    }
    if (bytes < needed) RefuseDecoding("TIFF", std::string("its ") + what + " " + std::to_string(i) + " is cut short");
  }
}

using Tiff = std::unique_ptr<TIFF, TiffClose>;

Tiff OpenTiff(Source& source, const char* mode) {
  source.at = 0;
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) throw std::bad_alloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(LibraryMemoryLimit()));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, nullptr);
  Tiff tiff(TIFFClientOpenExt("picture", mode, &source, Read, Write, Seek, Close, Size, Map, Unmap, options.get()));
  if (!tiff) Refuse(source, "not a TIFF file");
  return tiff;
}

// Reads a picture whose stored rows are its columns (orientations 5 to
// 8) a band of `band` stored rows at a time, as stored, and places each
// pixel where the orientation turns it, on a canvas of the turned size.
void ReadTurned(TIFF* tiff, Source& source, RgbaCanvas& canvas, std::uint32_t band, const Turn& turn,
                const std::optional<TiffAlpha>& apart) {
  const auto width = static_cast<std::uint32_t>(turn.w), height = static_cast<std::uint32_t>(turn.h);
  StoredBands stored(tiff, source, static_cast<std::uint16_t>(turn.orientation), width, band, apart);
  for (std::uint32_t first = 0; first < height; first += band) {
    const std::uint32_t rows = std::min(band, height - first);
    const std::uint8_t* raster = stored.Read(first, rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (std::uint32_t x = 0; x < width; ++x) {
        std::int32_t ox = 0, oy = 0;
        turn.Place(static_cast<std::int32_t>(x), static_cast<std::int32_t>(first + r), ox, oy);
        const std::uint8_t* px = raster + (std::size_t{r} * width + x) * 4;
        if (canvas.TakesWords())
          canvas.WordRow(oy)[ox] = canvas.Word(px);
        else
          std::memcpy(canvas.Row(oy) + static_cast<std::size_t>(ox) * 4, px, 4);
      }
    }
  }
}

}  // namespace

Decoded DecodeTIFF(PictureSource& in, const DecodeFor& wanted) {
  Source source{in, 0, {}};
  Tiff tiff = OpenTiff(source, "rm");
  // libtiff reads uncompressed tiles whose size is not a multiple of 1 KiB
  // only from a mapping (read, its buffer is rounded up and then taken for
  // a wrong byte count): such a file is given to it whole.
  rtl::HeapBlock held;
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
  if (TIFFIsTiled(tiff.get()) != 0 && compression == COMPRESSION_NONE) {
    source.mapped = in.Whole(held);
    tiff.reset();
    tiff = OpenTiff(source, "r");
  }
  std::uint32_t width = 0, height = 0;
  if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1)
    Refuse(source, "it has no picture size");
  char why[1024] = "";
  if (TIFFRGBAImageOK(tiff.get(), why) != 1) RefuseDecoding("TIFF", why);
  CheckDecodedSize(width, height);
  CheckStripsPresent(tiff.get(), source, height);
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
  // A CIELab picture's white (L* = 100) is its white point's; shown, it is
  // the display's white, as its own white point would be on any medium:
  // libtiff's conversion, which takes the display to be D65, is given the
  // display's white point as the picture's (white is then 0xFFFF, not a
  // bluish 0xFFFC from the D50 that most files name).
  if (std::uint16_t photometric = 0;
      TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) == 1 && photometric == PHOTOMETRIC_CIELAB) {
    float displayWhite[2] = {0.3127F, 0.3290F};  // D65's x and y; libtiff keeps a copy
    TIFFSetField(tiff.get(), TIFFTAG_WHITEPOINT, displayWhite);
  }
  const Alpha alpha = TiffAlpha::KindOf(tiff.get());
  const std::optional<TiffAlpha> apart = TiffAlpha::ReadApart(tiff.get());
  const Turn turn{orientation, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  if (turn.Sideways()) {
    const std::uint32_t band = BandRows(tiff.get(), width, height);
    Decoded out{wanted.rawWords ? RgbaCanvas::AnyOrder(height, width, alpha, wanted)
                                : RgbaCanvas(height, width, RgbaCanvas::Start::kUnset),
                alpha};
    ReadTurned(tiff.get(), source, out.canvas, band == 0 ? height : band, turn, apart);
    return out;
  }
  const std::optional<Flips> flips = FlipsOf(orientation);
  if (const std::uint32_t band = wanted.RowsOrWords() && flips ? BandRows(tiff.get(), width, height) : 0; band != 0) {
    Decoded out{RgbaCanvas::InRowOrder(width, height, alpha, wanted), alpha};
    ReadBands(tiff.get(), source, out.canvas, band, orientation, *flips, apart);
    return out;
  }
  Decoded out{RgbaCanvas(width, height, RgbaCanvas::Start::kUnset), alpha};
  if (TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<std::uint32_t*>(out.canvas.Row(0)),
                                ORIENTATION_TOPLEFT, 1) != 1)
    Refuse(source, "its pixels cannot be read");
  if (apart) {
    // The picture is upright, flipped as its orientation says.
    const Flips f = flips.value_or(Flips{});
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* row = out.canvas.Row(static_cast<std::int32_t>(y));
      for (std::uint32_t x = 0; x < width; ++x)
        row[std::size_t{x} * 4 + 3] = apart->At(f.horizontal ? width - 1 - x : x, f.vertical ? height - 1 - y : y);
    }
  }
  return out;
}

}  // namespace conversion::codecs
