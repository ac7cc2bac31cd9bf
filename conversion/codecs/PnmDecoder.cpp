// SPDX-License-Identifier: MIT
// PBM, PGM and PPM through libnetpbm, the formats' reference library. It
// reports errors by a jump to one process-wide point and a process-wide
// message hook, so one PNM picture is decoded at a time, and the function
// that sets the jump point holds no object with a destructor.

#include <netpbm/pnm.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conversion/codecs/Decoders.h"

namespace conversion::codecs {
namespace {

std::mutex gLibraryLock;
std::string gMessage;  // guarded by gLibraryLock

void KeepMessage(const char* message) {
  if (gMessage.empty()) gMessage = message;
}

struct FileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

struct Header {
  int cols = 0, rows = 0, format = 0;
  xelval maxval = 0;
};

bool ReadHeader(std::FILE* in, Header& h) {
  std::jmp_buf jump;
  if (setjmp(jump) != 0) {
    pm_setjmpbuf(nullptr);
    return false;
  }
  pm_setjmpbuf(&jump);
  pnm_readpnminit(in, &h.cols, &h.rows, &h.maxval, &h.format);
  pm_setjmpbuf(nullptr);
  return true;
}

// Reads every row into `canvas` through `row`, scaling the samples to 8 bits.
bool ReadRows(std::FILE* in, const Header& h, xel* row, RgbaCanvas& canvas) {
  std::jmp_buf jump;
  if (setjmp(jump) != 0) {
    pm_setjmpbuf(nullptr);
    return false;
  }
  pm_setjmpbuf(&jump);
  const bool grey = PNM_FORMAT_TYPE(h.format) != PPM_TYPE;
  const std::uint32_t max = h.maxval;
  const auto scale = [max](xelval v) { return static_cast<std::uint8_t>((std::uint32_t{v} * 255 + max / 2) / max); };
  for (int y = 0; y < h.rows; ++y) {
    pnm_readpnmrow(in, row, h.cols, h.maxval, h.format);
    std::uint8_t* p = canvas.Row(y);
    for (int x = 0; x < h.cols; ++x, p += 4) {
      const xel& px = row[x];
      p[0] = scale(grey ? PNM_GET1(px) : PPM_GETR(px));
      p[1] = scale(grey ? PNM_GET1(px) : PPM_GETG(px));
      p[2] = scale(PPM_GETB(px));  // a grey sample is held where blue is
      p[3] = 0;  // no transparency: the canvas is the picture
    }
  }
  pm_setjmpbuf(nullptr);
  return true;
}

}  // namespace

Decoded DecodePNM(const std::uint8_t* data, std::size_t size, const DecodeFor& wanted) {
  const std::lock_guard<std::mutex> lock(gLibraryLock);
  static const bool initialised = [] {
    pm_init("pixolet-convert", 0);
    pm_setusererrormsgfn(KeepMessage);
    return true;
  }();
  (void)initialised;
  gMessage.clear();
  // libnetpbm takes PAM files (P7) here too, and its PAM header reader leaks
  // the buffers it has grown when it jumps out on an error: only the kinds
  // this decoder is for reach it.
  if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
    RefuseDecoding("PNM", "it is not a PBM, PGM or PPM picture");
  const std::unique_ptr<std::FILE, FileClose> in(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
  if (!in) throw std::bad_alloc();
  Header h;
  if (!ReadHeader(in.get(), h)) RefuseDecoding("PNM", gMessage);
  if (h.maxval == 0) RefuseDecoding("PNM", "its maximum value is 0");
  CheckDecodedSize(h.cols, h.rows);
  if (static_cast<std::size_t>(h.cols) > LibraryMemoryLimit() / sizeof(xel))
    RefuseDecoding("PNM", "its rows are too long to read");
  // Its rows are read under libnetpbm's jump buffer, which nothing may leave
  // by an exception: the words are kept, not handed on.
  Decoded out{RgbaCanvas::InRowOrder(h.cols, h.rows, Alpha::kCleared, {wanted.rawWords, wanted.background}),
              Alpha::kCleared};
  std::vector<xel> row(static_cast<std::size_t>(h.cols));
  if (!ReadRows(in.get(), h, row.data(), out.canvas)) RefuseDecoding("PNM", gMessage);
  return out;
}

}  // namespace conversion::codecs
