// SPDX-License-Identifier: MIT
// Pictures decoded for a RAW save, kept as words or handed over a row at a
// time (from memory and read from a file as they decode), against the same
// files decoded as colour values: GIFs, TIFFs, WebPs and PNM files made
// here with the libraries' own writers in the kinds that take each road
// (interlaced or not, a frame off its screen, strips, tiles, separate
// planes, every orientation, lossy, lossless, transparent), whole and cut
// short; and a file that cannot be read to its end.

// (jpeglib.h needs stdio's FILE declared before it.)
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "conversion/PictureTypes.h"
#include "conversion/codecs/LibraryPicture.h"
#include "formats/Rgb565.h"
#include "rtl/Errors.h"
#include "rtl/File.h"
#include "tests/TempDir.h"
#include "tests/conversion/SameDecodings.h"
#include "tests/conversion/WordRows.h"

namespace {

using conversion::PictureType;
using formats::ColorValue;
using Bytes = std::vector<unsigned char>;

// Noise that every channel value, and every alpha from 0 to 255, can reach.
struct Noise {
  std::uint32_t state = 12345;
  std::uint8_t Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(state >> 16);
  }
  Bytes Samples(std::size_t count) {
    Bytes b(count);
    for (auto& v : b) v = Next();
    return b;
  }
};

std::vector<std::uint16_t> WordsOf(const formats::ColorSurface& s) {
  std::vector<std::uint16_t> w;
  for (std::int32_t y = 0; y < s.Height(); ++y)
    for (std::int32_t x = 0; x < s.Width(); ++x) w.push_back(formats::EncodeRAW(s.Pixel(x, y)));
  return w;
}

// The file decoded every way gives the same pixels or the same refusal;
// `streams` says whether the rows are to be handed over rather than the
// picture returned whole, `words` whether the picture is kept as words
// rather than colour values.
void ExpectSameDecodings(PictureType type, const Bytes& file, std::optional<bool> streams, bool words,
                         ColorValue background = 0x00204060) {
  const Decodings d = DecodeEveryWay(type, file, background);
  if (d.keptAsWords) {
    EXPECT_EQ(*d.keptAsWords, words);
  }
  if (streams && d.streamed) {
    EXPECT_EQ(*d.streamed, *streams);
  }
}

// The same file and its first 3/5, cut inside the pixels.
void ExpectSameDecodingsWholeAndCut(PictureType type, const Bytes& file, bool streams, bool words = true) {
  {
    SCOPED_TRACE("whole");
    ExpectSameDecodings(type, file, streams, words);
  }
  SCOPED_TRACE("cut");
  ExpectSameDecodings(type, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 3 / 5)),
                      std::nullopt, words);
}

// A GIF of one frame of `fw` x `fh` at (left, top) on a `sw` x `sh`
// screen, its indices noise over 200 colours, index 7 transparent.
Bytes MakeGif(int sw, int sh, int left, int top, int fw, int fh, bool interlaced) {
  Bytes out;
  const auto write = [](GifFileType* gif, const GifByteType* data, int count) {
    auto* to = static_cast<Bytes*>(gif->UserData);
    to->insert(to->end(), data, data + count);
    return count;
  };
  Noise noise;
  std::vector<GifColorType> colours(256);
  for (auto& c : colours) c = {noise.Next(), noise.Next(), noise.Next()};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  EXPECT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, sw, sh, 8, 0, map), GIF_OK);
  GraphicsControlBlock control{};
  control.TransparentColor = 7;
  GifByteType extension[4];
  const auto length = EGifGCBToExtension(&control, extension);
  EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), GIF_OK);
  EXPECT_EQ(EGifPutImageDesc(gif, left, top, fw, fh, interlaced, nullptr), GIF_OK);
  std::vector<std::vector<GifPixelType>> rows(static_cast<std::size_t>(fh));
  for (auto& row : rows) {
    row.resize(static_cast<std::size_t>(fw));
    for (auto& i : row) i = static_cast<GifPixelType>(noise.Next() % 200);
  }
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
    for (int y = interlaced ? kStart[pass] : 0; y < fh; y += interlaced ? kStep[pass] : 1)
      EXPECT_EQ(EGifPutLine(gif, rows[static_cast<std::size_t>(y)].data(), fw), GIF_OK);
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return out;
}

TEST(RowDecoding, GifsGiveTheirFramesRowsOnTheirScreens) {
  const struct {
    const char* name;
    int sw, sh, left, top, fw, fh;
    bool interlaced;
  } cases[] = {
      {"the frame is the screen", 37, 29, 0, 0, 37, 29, false},
      {"interlaced", 37, 29, 0, 0, 37, 29, true},
      {"a frame inside the screen", 41, 33, 3, 5, 30, 21, false},
      {"interlaced inside the screen", 41, 33, 3, 5, 30, 21, true},
      {"a frame past the screen", 20, 10, 6, 4, 25, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameDecodingsWholeAndCut(PictureType::kGIF, MakeGif(c.sw, c.sh, c.left, c.top, c.fw, c.fh, c.interlaced),
                                   true);
  }
}

struct TiffKind {
  const char* name;
  std::uint16_t samples = 3;  // 4: with alpha
  std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
  std::uint32_t rowsPerStrip = 0;  // 0: tiled
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  bool palette = false;
  bool streams = true;
};

// A `w` x `h` TIFF of noise as `kind` says, through a file, as libtiff writes.
Bytes MakeTiff(const TiffKind& kind, std::uint32_t w, std::uint32_t h) {
  TempDir dir;
  const std::string path = dir / "p.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  const std::uint16_t samples = kind.palette ? 1 : kind.samples;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, kind.planar);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.compression);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, kind.orientation);
  Noise noise;
  std::vector<std::uint16_t> map(std::size_t{3} * 256);
  if (kind.palette) {
    for (auto& v : map) v = static_cast<std::uint16_t>(noise.Next() * 257);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
  } else {
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  }
  if (samples == 4) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind.alpha);
  // Premultiplied colours are at most their alpha.
  Bytes pixels = noise.Samples(std::size_t{w} * h * samples);
  if (samples == 4 && kind.alpha == EXTRASAMPLE_ASSOCALPHA)
    for (std::size_t i = 0; i < pixels.size(); i += 4)
      for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>(pixels[i + c] * pixels[i + 3] / 255);
  const auto sample = [&](std::uint32_t x, std::uint32_t y, std::uint16_t s) {
    return pixels[(std::size_t{y} * w + x) * samples + s];
  };
  const std::uint16_t planes = kind.planar == PLANARCONFIG_SEPARATE ? samples : 1;
  const std::uint16_t perPlane = planes == 1 ? samples : 1;
  if (kind.rowsPerStrip != 0) {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kind.rowsPerStrip);
    Bytes row(std::size_t{w} * perPlane);
    for (std::uint16_t plane = 0; plane < planes; ++plane)
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x)
          for (std::uint16_t s = 0; s < perPlane; ++s) row[std::size_t{x} * perPlane + s] = sample(x, y, plane + s);
        EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), y, plane), 1);
      }
  } else {
    constexpr std::uint32_t kTile = 16;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    Bytes tile(std::size_t{kTile} * kTile * perPlane);
    for (std::uint16_t plane = 0; plane < planes; ++plane)
      for (std::uint32_t ty = 0; ty < h; ty += kTile)
        for (std::uint32_t tx = 0; tx < w; tx += kTile) {
          std::fill(tile.begin(), tile.end(), 0);
          for (std::uint32_t y = ty; y < std::min(h, ty + kTile); ++y)
            for (std::uint32_t x = tx; x < std::min(w, tx + kTile); ++x)
              for (std::uint16_t s = 0; s < perPlane; ++s)
                tile[((y - ty) * kTile + (x - tx)) * perPlane + s] = sample(x, y, plane + s);
          EXPECT_NE(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, plane), -1);
        }
  }
  TIFFClose(tiff);
  return ReadBytes(path);
}

TEST(RowDecoding, TiffsGiveTheirRowsStripByStrip) {
  const TiffKind kinds[] = {
      {.name = "a row a strip", .rowsPerStrip = 1},
      {.name = "5 rows a strip, LZW", .rowsPerStrip = 5, .compression = COMPRESSION_LZW},
      {.name = "transparent, 3 rows a strip", .samples = 4, .rowsPerStrip = 3},
      {.name = "premultiplied, deflate",
       .samples = 4,
       .alpha = EXTRASAMPLE_ASSOCALPHA,
       .rowsPerStrip = 4,
       .compression = COMPRESSION_ADOBE_DEFLATE},
      {.name = "separate planes", .samples = 4, .rowsPerStrip = 6, .planar = PLANARCONFIG_SEPARATE},
      {.name = "palette", .rowsPerStrip = 7, .palette = true},
      {.name = "tiles", .rowsPerStrip = 0},
      {.name = "tiles, separate planes", .samples = 4, .rowsPerStrip = 0, .planar = PLANARCONFIG_SEPARATE},
      {.name = "one strip", .rowsPerStrip = 1000, .compression = COMPRESSION_LZW, .streams = false},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // One strip is read whole as colour values.
    ExpectSameDecodingsWholeAndCut(PictureType::kTIFF, MakeTiff(kind, 37, 29), kind.streams, kind.streams);
  }
  // Every orientation, in strips and in tiles: 1 to 4 flipped row by row,
  // 5 to 8 (rows that are columns) held as words and turned.
  for (std::uint16_t o = ORIENTATION_TOPLEFT; o <= ORIENTATION_LEFTBOT; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const bool streams = o <= ORIENTATION_BOTLEFT;
    ExpectSameDecodings(PictureType::kTIFF, MakeTiff({.name = "", .rowsPerStrip = 3, .orientation = o}, 37, 29),
                        streams, true);
    ExpectSameDecodings(PictureType::kTIFF,
                        MakeTiff({.name = "", .samples = 4, .rowsPerStrip = 0, .orientation = o}, 37, 29), streams,
                        true);
  }
}

TEST(RowDecoding, WebpsOfEveryKindAreKeptAsWords) {
  constexpr int w = 67, h = 45;
  Noise noise;
  // A smooth picture with some noise, so that lossy coding keeps detail and
  // its upsampling of the colour planes matters.
  Bytes rgba(std::size_t{w} * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 3 + (noise.Next() & 15));
      p[1] = static_cast<std::uint8_t>(y * 5 + (noise.Next() & 31));
      p[2] = noise.Next();
      p[3] = noise.Next();
    }
  Bytes rgb;
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
  const auto encoded = [](auto encode) {
    std::uint8_t* data = nullptr;
    const std::size_t size = encode(&data);
    Bytes b(data, data + size);
    WebPFree(data);
    return b;
  };
  const Bytes lossy = encoded([&](std::uint8_t** o) { return WebPEncodeRGB(rgb.data(), w, h, w * 3, 80, o); });
  const Bytes lossless = encoded([&](std::uint8_t** o) { return WebPEncodeLosslessRGB(rgb.data(), w, h, w * 3, o); });
  const Bytes transparent = encoded([&](std::uint8_t** o) { return WebPEncodeRGBA(rgba.data(), w, h, w * 4, 80, o); });
  for (const auto* file : {&lossy, &lossless, &transparent}) {
    ASSERT_FALSE(file->empty());
    // Each hands its rows on as libwebp finishes them; kept whole for a RAW
    // save, a transparent picture is composited from its colour values.
    ExpectSameDecodingsWholeAndCut(PictureType::kWebP, *file, true, file != &transparent);
  }
}

TEST(RowDecoding, PnmFilesGiveTheirRowsAsTheyAreRead) {
  Noise noise;
  std::string header = "P6\n37 29\n1000\n";
  Bytes ppm(header.begin(), header.end());
  for (int i = 0; i < 37 * 29 * 3; ++i) {
    const unsigned v = (noise.Next() * 256u + noise.Next()) % 1001u;
    ppm.push_back(static_cast<unsigned char>(v >> 8));
    ppm.push_back(static_cast<unsigned char>(v & 0xFF));
  }
  ExpectSameDecodingsWholeAndCut(PictureType::kPNM, ppm, true);
}

}  // namespace

// A file that cannot be read to its end as it decodes (here, one cut short
// after it was opened) is refused for the read fault, the message the
// file's reading gives, not for the end of data the library was shown.
TEST(RowDecoding, AReadFaultIsRefusedAsItself) {
  const std::string fixtures = PIX_CODEC_FIXTURES_DIR;
  const struct {
    const char* file;
    PictureType type;
  } cases[] = {{"quads.jpg", PictureType::kJPEG}, {"small.png", PictureType::kPNG}, {"small.gif", PictureType::kGIF},
               {"small.tif", PictureType::kTIFF}, {"small.ppm", PictureType::kPNM}, {"quads.webp", PictureType::kWebP}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes file = ReadBytes(fixtures + "/" + c.file);
    ASSERT_GT(file.size(), 40u);
    WriteBytes(dir / "cut", file);
    rtl::File opened = rtl::File::OpenRead(dir / "cut");
    std::filesystem::resize_file(dir / "cut", 20);
    std::string fault;
    try {
      std::uint8_t byte = 0;
      opened.ReadAt(static_cast<std::int64_t>(file.size()) - 1, &byte, 1);
    } catch (const rtl::Error& e) {
      fault = e.Message();
    }
    ASSERT_FALSE(fault.empty());
    conversion::codecs::PictureSource in(opened, file.size());
    try {
      WordRows rows(0, [](std::int32_t, const std::uint16_t*, std::int32_t) {});
      conversion::codecs::DecodeLibraryPictureRows(c.type, in, 0, true, rows);
      ADD_FAILURE() << "decoded";
    } catch (const rtl::Error& e) {
      EXPECT_EQ(e.Message(), fault);
    }
  }
}

// A progressive JPEG's coefficients are given back a row of blocks at a
// time as its rows are made (1536 pixels wide: 192 KiB of blocks a row of
// luma blocks, so whole pages go): every way of decoding it gives the
// pixels libjpeg itself gives, with the smoothing that reads the rows
// above the one it makes.
TEST(RowDecoding, AProgressiveJpegGivesItsCoefficientsBackAndItsPixelsStay) {
  constexpr int w = 1536, h = 640;
  Noise noise;
  Bytes rgb(std::size_t{w} * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x / 6 + (noise.Next() & 7));
      p[1] = static_cast<std::uint8_t>(y / 3 + (noise.Next() & 15));
      p[2] = static_cast<std::uint8_t>((x + y) / 8);
    }
  jpeg_compress_struct c{};
  jpeg_error_mgr cerr{};
  c.err = jpeg_std_error(&cerr);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < h; ++y) {
    JSAMPROW row = &rgb[std::size_t(y) * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  const Bytes file(out, out + size);
  std::free(out);

  jpeg_decompress_struct d{};
  jpeg_error_mgr derr{};
  d.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  Bytes want(std::size_t{w} * h * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &want[std::size_t(d.output_scanline) * w * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);

  const Decodings got = DecodeEveryWay(PictureType::kJPEG, file, 0);
  ASSERT_TRUE(got.colours);
  std::size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &want[(std::size_t(y) * w + x) * 3];
      differ += got.colours->Pixel(x, y) != formats::MakeColor(p[0], p[1], p[2]) ? 1 : 0;
    }
  EXPECT_EQ(differ, 0u) << "pixels unlike libjpeg's own";
}

// The JPEG reader skips the markers it does not keep, here one longer than
// what it reads at a time: the picture is the same as without it.
TEST(RowDecoding, AJpegReadsPastALongMarker) {
  const Bytes plain = ReadBytes(std::string(PIX_CODEC_FIXTURES_DIR) + "/quads.jpg");
  ASSERT_GT(plain.size(), 2u);
  Bytes marked(plain.begin(), plain.begin() + 2);  // SOI
  constexpr std::size_t kLength = 40000;           // APP2 segment, length field included
  marked.insert(marked.end(), {0xFF, 0xE2, static_cast<unsigned char>(kLength >> 8), kLength & 0xFF});
  marked.resize(marked.size() + kLength - 2, 0x5A);
  marked.insert(marked.end(), plain.begin() + 2, plain.end());
  const auto words = [](const Bytes& file) {
    return WordsOf(conversion::codecs::DecodeLibraryPicture(PictureType::kJPEG, file.data(), file.size(), 0).pixels);
  };
  EXPECT_EQ(words(marked), words(plain));
}

// A pipe read as a decoder that reads in order: its start read again, a
// read ahead skipping what lies between, a read back past the start kept
// refused as a fault, not as the end of the data.
TEST(RowDecoding, APipeIsReadInOrderItsStartAgain) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<std::uint8_t> bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = write(fds[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(fds[1]);
  });
  rtl::File stream = rtl::File::Standard(fds[0], "test pipe");
  conversion::codecs::PictureSource in(stream, conversion::codecs::PictureSource::Streamed{});
  std::uint8_t got[64];
  const auto expect = [&](std::uint64_t at, std::size_t n) {
    ASSERT_EQ(in.Read(at, got, n), n) << at;
    EXPECT_TRUE(std::equal(got, got + n, bytes.begin() + static_cast<std::ptrdiff_t>(at))) << at;
  };
  expect(0, 16);
  expect(0, 64);  // the start again, and on past it
  expect(64, 64);
  expect(100000, 64);                     // ahead: what lies between is skipped
  EXPECT_EQ(in.Read(30000, got, 8), 0u);  // back past the start kept
  EXPECT_THROW(in.RaiseFault(), rtl::Error);
  for (std::uint8_t rest[4096]; stream.ReadUpTo(rest, sizeof rest) > 0;) {
  }
  writer.join();
  close(fds[0]);
}
