// SPDX-License-Identifier: MIT
// PBM, PGM and PPM through libnetpbm, the formats' reference library. It
// reports errors by a jump to one process-wide point and a process-wide
// message hook, so one PNM picture is decoded at a time, and the functions
// that set the jump point hold no object with a destructor.

#include <netpbm/pnm.h>
#include <sys/types.h>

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

// The source as a stream for libnetpbm, which reads through stdio.
struct Reading {
  PictureSource& source;
  std::uint64_t at;
};
ssize_t ReadCookie(void* cookie, char* to, std::size_t count) {
  auto* r = static_cast<Reading*>(cookie);
  const std::size_t n = r->source.Read(r->at, reinterpret_cast<std::uint8_t*>(to), count);
  r->at += n;
  return static_cast<ssize_t>(n);
}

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

// Reads the next row into `row`.
bool ReadRow(std::FILE* in, const Header& h, xel* row) {
  std::jmp_buf jump;
  if (setjmp(jump) != 0) {
    pm_setjmpbuf(nullptr);
    return false;
  }
  pm_setjmpbuf(&jump);
  pnm_readpnmrow(in, row, h.cols, h.maxval, h.format);
  pm_setjmpbuf(nullptr);
  return true;
}

// Reads every row into `canvas` through `row`, scaling the samples to 8
// bits; each row is read under the jump point and put on the canvas
// outside it, where a canvas that hands rows on may raise.
void ReadRows(std::FILE* in, const Header& h, xel* row, RgbaCanvas& canvas) {
  const bool grey = PNM_FORMAT_TYPE(h.format) != PPM_TYPE;
  const std::uint32_t max = h.maxval;
  // Each sample's 8-bit value, looked up: a division for each sample took
  // most of a PPM's conversion. libnetpbm refuses a sample above the
  // maximum, and the lookup is checked all the same.
  std::vector<std::uint8_t> eightBit(std::size_t{max} + 1);
  for (std::uint32_t v = 0; v <= max; ++v) eightBit[v] = static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  const auto scale = [&eightBit, max](xelval v) {
    if (v > max) RefuseDecoding("PNM", "a sample is greater than its maximum value");
    return eightBit[v];
  };
  for (int y = 0; y < h.rows; ++y) {
    if (!ReadRow(in, h, row)) RefuseDecoding("PNM", gMessage);
    std::uint8_t* p = canvas.Row(y);
    for (int x = 0; x < h.cols; ++x, p += 4) {
      const xel& px = row[x];
      p[0] = scale(grey ? PNM_GET1(px) : PPM_GETR(px));
      p[1] = scale(grey ? PNM_GET1(px) : PPM_GETG(px));
      p[2] = scale(PPM_GETB(px));  // a grey sample is held where blue is
      p[3] = 0;                    // no transparency: the canvas is the picture
    }
  }
}

}  // namespace

Decoded DecodePNM(PictureSource& source, const DecodeFor& wanted) {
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
  std::uint8_t kind[2] = {};
  if (source.Read(0, kind, 2) != 2 || kind[0] != 'P' || kind[1] < '1' || kind[1] > '6')
    RefuseDecoding("PNM", "it is not a PBM, PGM or PPM picture");
  Reading reading{source, 0};
  const std::unique_ptr<std::FILE, FileClose> in(fopencookie(&reading, "rb", {ReadCookie, nullptr, nullptr, nullptr}));
  if (!in) throw std::bad_alloc();
  Header h;
  if (!ReadHeader(in.get(), h)) RefuseDecoding("PNM", gMessage);
  if (h.maxval == 0) RefuseDecoding("PNM", "its maximum value is 0");
  // libnetpbm's own bound, checked here as the sample table is sized by it.
  if (h.maxval > PNM_OVERALLMAXVAL) RefuseDecoding("PNM", "its maximum value is greater than 65535");
  CheckDecodedSize(h.cols, h.rows);
  if (static_cast<std::size_t>(h.cols) > LibraryMemoryLimit() / sizeof(xel))
    RefuseDecoding("PNM", "its rows are too long to read");
  Decoded out{RgbaCanvas::InRowOrder(h.cols, h.rows, Alpha::kCleared, wanted), Alpha::kCleared};
  std::vector<xel> row(static_cast<std::size_t>(h.cols));
  ReadRows(in.get(), h, row.data(), out.canvas);
  return out;
}

}  // namespace conversion::codecs
