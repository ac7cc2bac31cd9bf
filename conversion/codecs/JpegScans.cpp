// SPDX-License-Identifier: MIT
#include "conversion/codecs/JpegScans.h"

#include <array>
#include <cstdint>

namespace conversion::codecs {
namespace {

// The file's bytes in order, read a block at a time.
class Bytes {
 public:
  explicit Bytes(PictureSource& in) : in_(in) {}
  // The next byte, -1 at the end.
  int Next() {
    if (pos_ == end_) {
      end_ = in_.Read(at_, block_.data(), block_.size());
      at_ += end_;
      pos_ = 0;
      if (end_ == 0) return -1;
    }
    return block_[pos_++];
  }
  void Skip(std::uint64_t count) {
    if (count <= end_ - pos_) {
      pos_ += static_cast<std::size_t>(count);
      return;
    }
    at_ += count - (end_ - pos_);
    pos_ = end_ = 0;
  }

 private:
  PictureSource& in_;
  std::uint64_t at_ = 0;
  std::array<std::uint8_t, 65536> block_{};
  std::size_t pos_ = 0, end_ = 0;
};

constexpr int kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kTEM = 0x01;
bool IsRestart(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The code after the 0xFF bytes that start a marker (fill bytes may repeat
// them); -1 at the end.
int MarkerCode(Bytes& b) {
  int code;
  do code = b.Next();
  while (code == 0xFF);
  return code;
}

}  // namespace

bool EveryScanHasCodedData(PictureSource& in) {
  Bytes b(in);
  if (b.Next() != 0xFF || MarkerCode(b) != kSOI) return true;
  int marker = -1;  // a marker found at the end of a scan's data, not yet handled
  for (;;) {
    if (marker < 0) {
      const int c = b.Next();
      if (c < 0) return true;
      if (c != 0xFF) continue;  // stray bytes between segments
      marker = MarkerCode(b);
    }
    const int code = marker;
    marker = -1;
    if (code < 0 || code == kEOI) return true;
    if (code == 0x00 || code == kTEM || code == kSOI || IsRestart(code)) continue;
    const int high = b.Next(), low = b.Next();
    if (low < 0) return true;
    const int length = high << 8 | low;
    if (length < 2) return true;
    b.Skip(static_cast<std::uint64_t>(length - 2));
    if (code != kSOS) continue;
    // The scan's coded data runs to the next marker that is not a restart.
    bool coded = false;
    for (;;) {
      const int c = b.Next();
      if (c < 0) return true;
      if (c != 0xFF) {
        coded = true;
        continue;
      }
      const int next = MarkerCode(b);
      if (next == 0x00) {
        coded = true;  // a coded 0xFF
      } else if (!IsRestart(next)) {
        if (!coded) return false;
        marker = next;
        break;
      }
    }
  }
}

}  // namespace conversion::codecs
