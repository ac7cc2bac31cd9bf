// SPDX-License-Identifier: MIT
// The first frame of a GIF through giflib, read record by record so that
// the frames after it are never decoded.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "conversion/codecs/Decoders.h"
#include "rtl/HeapBlock.h"

namespace conversion::codecs {
namespace {

struct Source {
  PictureSource& in;
  std::uint64_t at = 0;
};

int Read(GifFileType* gif, GifByteType* to, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n = source->in.Read(source->at, to, static_cast<std::size_t>(std::max(count, 0)));
  source->at += n;
  return static_cast<int>(n);
}

struct Closer {
  void operator()(GifFileType* gif) const noexcept {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using Gif = std::unique_ptr<GifFileType, Closer>;

[[noreturn]] void Refuse(int error) {
  RefuseDecoding("GIF", GifErrorString(error) ? GifErrorString(error) : "damaged");
}

void Check(const Gif& gif, int status) {
  if (status == GIF_ERROR) Refuse(gif->Error);
}

// The rows of an interlaced frame in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

Decoded DecodeGIF(PictureSource& in, const DecodeFor& wanted) {
  Source source{in, 0};
  int error = 0;
  const Gif gif(DGifOpen(&source, Read, &error));
  if (!gif) Refuse(error);
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    Check(gif, DGifGetRecordType(gif.get(), &record));
    if (record == TERMINATE_RECORD_TYPE) RefuseDecoding("GIF", "it holds no frame");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      Check(gif, DGifGetExtension(gif.get(), &code, &block));
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      while (block != nullptr) Check(gif, DGifGetExtensionNext(gif.get(), &block));
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    Check(gif, DGifGetImageDesc(gif.get()));
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr) RefuseDecoding("GIF", "its first frame has no colour table");
    // The frame on its screen; a frame reaching past the screen widens it,
    // so that none of the frame's pixels is lost. A frame without rows or
    // columns has no pixel to keep: the picture is its screen, left clear.
    const bool empty = frame.Width <= 0 || frame.Height <= 0;
    const std::int64_t width =
        empty ? gif->SWidth : std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
    const std::int64_t height =
        empty ? gif->SHeight : std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
    // Each row is written once, top to bottom, for a canvas of words; an
    // interlaced frame's indices are gathered first (a byte a pixel).
    Decoded out{wanted.RowsOrWords() ? RgbaCanvas::InRowOrder(width, height, Alpha::kStraight, wanted)
                                     : RgbaCanvas(width, height, RgbaCanvas::Start::kTransparent),
                Alpha::kStraight};
    const auto paint = [&](const GifPixelType* line, std::uint8_t* p) {
      for (int x = 0; x < frame.Width; ++x, p += 4) {
        const GifPixelType index = line[x];
        if (index == transparent) continue;
        // An index past the table is black, as viewers show it.
        const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    };
    if (empty) {
      if (out.canvas.TakesRowsInOrder())
        for (std::int32_t y = 0; y < out.canvas.Height(); ++y) out.canvas.TransparentRow(y);
      return out;
    }
    const auto frameWidth = static_cast<std::size_t>(frame.Width);
    if (!out.canvas.TakesRowsInOrder()) {
      std::vector<GifPixelType> line(frameWidth);
      for (const int y : RowOrder(frame.Height, frame.Interlace)) {
        Check(gif, DGifGetLine(gif.get(), line.data(), frame.Width));
        paint(line.data(), out.canvas.Row(frame.Top + y) + static_cast<std::size_t>(frame.Left) * 4);
      }
      return out;
    }
    // Within the canvas's checked size: at most a byte for each of its pixels.
    rtl::HeapBlock lines(frameWidth * (frame.Interlace ? static_cast<std::size_t>(frame.Height) : 1));
    if (frame.Interlace)
      for (const int y : RowOrder(frame.Height, true))
        Check(gif, DGifGetLine(gif.get(), lines.Data() + static_cast<std::size_t>(y) * frameWidth, frame.Width));
    for (std::int32_t y = 0; y < out.canvas.Height(); ++y) {
      const std::int32_t inFrame = y - frame.Top;
      if (inFrame < 0 || inFrame >= frame.Height) {
        out.canvas.TransparentRow(y);
        continue;
      }
      std::uint8_t* row = out.canvas.Row(y);
      std::fill_n(row, out.canvas.RowBytes(), std::uint8_t{0});
      const GifPixelType* line = lines.Data();
      if (frame.Interlace)
        line += static_cast<std::size_t>(inFrame) * frameWidth;
      else
        Check(gif, DGifGetLine(gif.get(), lines.Data(), frame.Width));
      paint(line, row + static_cast<std::size_t>(frame.Left) * 4);
    }
    return out;
  }
}

}  // namespace conversion::codecs
