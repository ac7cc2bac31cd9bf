// SPDX-License-Identifier: MIT
// PNG through libpng, the format's reference library (fuzzed continuously,
// and the fastest decoder Debian ships here: its filters run in SSE2).
// Every colour type and depth becomes 8-bit RGBA: palettes and low depths
// expanded, transparency chunks turned into alpha, 16-bit samples cut to
// their high byte, and no gamma applied. libpng reports errors by a jump:
// the functions that set the jump point hold no object with a destructor.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/codecs/Decoders.h"
#include "conversion/codecs/PngErrors.h"
#include "formats/PictureSize.h"

namespace conversion::codecs {
namespace {

struct State {
  PictureSource& in;
  std::uint64_t at;
  PngMessage message;
};

void ReadBytes(png_structp png, png_bytep to, png_size_t count) {
  auto* state = static_cast<State*>(png_get_io_ptr(png));
  const std::size_t n = state->in.Read(state->at, to, count);
  state->at += n;
  if (n < count) png_error(png, "the file ends before the picture does");
}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Reader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

struct Header {
  png_uint_32 width = 0, height = 0;
  int depth = 8;  // bits a sample
  bool interlaced = false;
  bool alpha = false;  // an alpha channel or a transparency chunk
  int passes = 1;      // more for an interlaced picture
};

// The known chunks that say nothing of the pixels as the converter reads
// them (no gamma, no colour profile, no text), each name followed by a zero
// byte, as libpng takes a list.
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
    "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kUnusedChunkCount = 17;
// The largest chunk read into memory (the palette and the transparency
// take at most 768 and 256 bytes).
constexpr std::size_t kLargestChunkKept = std::size_t{8} << 20;

// The longest side the converter takes, a picture one pixel high or wide:
// libpng refuses longer ones as it reads the header.
constexpr png_uint_32 kLongestSide = (0x7FFFFFFFu - 54) / 4;

// Reads every chunk up to the pixels: the size is known, nothing is
// allocated for the rows yet.
bool ReadHeader(Reader& r, Header& h) {
  if (setjmp(png_jmpbuf(r.png)) != 0) return false;
  // Only the header, the palette, the transparency and the pixels make the
  // picture: every other chunk is skipped as it is read, whatever size it
  // claims, and no chunk kept may take more than a few MiB.
  png_set_chunk_malloc_max(r.png, std::min<std::size_t>(kLargestChunkKept, LibraryMemoryLimit()));
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
  // Each chunk's checksum covers the compressed pixels already: the second
  // one of the compressed stream is not worth its pass.
  png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_set_user_limits(r.png, kLongestSide, kLongestSide);
  png_read_info(r.png, r.info);
  h.width = png_get_image_width(r.png, r.info);
  h.height = png_get_image_height(r.png, r.info);
  h.depth = png_get_bit_depth(r.png, r.info);
  h.interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
  h.alpha = (png_get_color_type(r.png, r.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
            png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  return true;
}

// libpng keeps two rows of the widest pixels it makes on the way (8 bytes
// for 16-bit samples, 4 for RGBA), an interlaced row rounded up to 8
// pixels: a width whose rows alone pass the library's memory is refused
// before they are allocated.
void CheckRowMemory(const Header& h) {
  const std::uint64_t width = h.interlaced ? (std::uint64_t{h.width} + 7) / 8 * 8 : h.width;
  const std::uint64_t rowBytes = width * (h.depth == 16 ? 8 : 4) + 64;
  if (2 * rowBytes > LibraryMemoryLimit()) RefuseAsTooLarge(h.width, h.height);
}

// Every colour type and depth to 8-bit RGBA.
bool SetTransforms(Reader& r, Header& h) {
  if (setjmp(png_jmpbuf(r.png)) != 0) return false;
  png_set_expand(r.png);
  png_set_strip_16(r.png);
  png_set_gray_to_rgb(r.png);
  // Without transparency the fourth byte is the picture's own, zero, so
  // that nothing is left to composite.
  png_set_add_alpha(r.png, h.alpha ? 0xFF : 0x00, PNG_FILLER_AFTER);
  h.passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  return true;
}

// Reads the rows into `rows` and the rest of the file, checking every
// chunk's checksum up to the end marker.
bool ReadPixels(Reader& r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r.png)) != 0) return false;
  png_read_image(r.png, rows);
  png_read_end(r.png, nullptr);
  return true;
}

// The same for a picture that is not interlaced, a row at a time, top to
// bottom, as a canvas of words takes them.
bool ReadPixelsInOrder(Reader& r, RgbaCanvas& canvas) {
  if (setjmp(png_jmpbuf(r.png)) != 0) return false;
  for (std::int32_t y = 0; y < canvas.Height(); ++y) png_read_row(r.png, canvas.Row(y), nullptr);
  png_read_end(r.png, nullptr);
  return true;
}

// The same for an interlaced picture kept as words: each pass's rows are
// decoded into `row`, where libpng sets only that pass's pixels, and those
// pixels' words are set.
bool ReadPassesAsWords(Reader& r, int passes, RgbaCanvas& canvas, std::uint8_t* row) {
  // Where each of Adam7's seven passes starts and how far it steps, rows
  // then columns.
  static constexpr int kRowStart[] = {0, 0, 4, 0, 2, 0, 1}, kRowStep[] = {8, 8, 8, 4, 4, 2, 2};
  static constexpr int kColStart[] = {0, 4, 0, 2, 0, 1, 0}, kColStep[] = {8, 8, 4, 4, 2, 2, 1};
  if (setjmp(png_jmpbuf(r.png)) != 0) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::int32_t y = 0; y < canvas.Height(); ++y) {
      png_read_row(r.png, row, nullptr);
      if (y % kRowStep[pass] == kRowStart[pass]) canvas.SetWords(y, kColStart[pass], kColStep[pass], row);
    }
  }
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace

Decoded DecodePNG(PictureSource& in, const DecodeFor& wanted) {
  State state{in, 0, {}};
  Reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.message, KeepPngError, NotePngLimitWarning);
  if (r.png == nullptr) throw std::bad_alloc();
  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) throw std::bad_alloc();
  png_set_read_fn(r.png, &state, ReadBytes);
  Header h;
  if (!ReadHeader(r, h)) {
    // The user limits are the converter's own.
    if (state.message.overLimit) throw formats::PictureSizeError("The picture is too large to convert");
    RefuseDecoding("PNG", state.message.text);
  }
  // The size is the converter's to refuse before any row is allocated for it.
  CheckDecodedSize(h.width, h.height);
  CheckRowMemory(h);
  if (!SetTransforms(r, h)) RefuseDecoding("PNG", state.message.text);
  const Alpha alpha = h.alpha ? Alpha::kStraight : Alpha::kCleared;
  // An interlaced picture's passes come back to every row.
  Decoded out{h.passes == 1 ? RgbaCanvas::InRowOrder(h.width, h.height, alpha, wanted)
                            : RgbaCanvas::AnyOrder(h.width, h.height, alpha, wanted),
              alpha};
  if (png_get_rowbytes(r.png, r.info) != out.canvas.RowBytes())
    RefuseDecoding("PNG", "its rows do not decode to 4 bytes a pixel");
  if (out.canvas.TakesRowsInOrder()) {
    if (!ReadPixelsInOrder(r, out.canvas)) RefuseDecoding("PNG", state.message.text);
    return out;
  }
  if (out.canvas.TakesWords()) {
    std::vector<std::uint8_t> row(out.canvas.RowBytes());
    if (!ReadPassesAsWords(r, h.passes, out.canvas, row.data())) RefuseDecoding("PNG", state.message.text);
    return out;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(out.canvas.Height()));
  for (std::int32_t y = 0; y < out.canvas.Height(); ++y) rows[static_cast<std::size_t>(y)] = out.canvas.Row(y);
  if (!ReadPixels(r, rows.data())) RefuseDecoding("PNG", state.message.text);
  return out;
}

}  // namespace conversion::codecs
