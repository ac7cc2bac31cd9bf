// SPDX-License-Identifier: MIT
// Bands written on a thread of their own while the next ones are filled:
// the bytes arrive whole and in order, and a failure on either side ends
// the writing with that failure.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "formats/RowBands.h"
#include "rtl/BandWriter.h"
#include "rtl/ByteSink.h"
#include "rtl/Errors.h"

namespace {

// The byte at `offset` of a file whose rows are numbered.
std::uint8_t ByteAt(std::size_t offset) { return static_cast<std::uint8_t>(offset * 7 + offset / 251); }

// Fills the file's rows first .. first + count - 1 with their bytes.
struct Numbering {
  std::size_t rowBytes;
  void operator()(std::int32_t first, std::int32_t count, std::uint8_t* dst) const {
    const std::size_t from = static_cast<std::size_t>(first) * rowBytes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) * rowBytes; ++i) dst[i] = ByteAt(from + i);
  }
};

// A sink whose `failAt`-th write (1 for the first) fails as a full disk's.
class FailingSink final : public rtl::ByteSink {
 public:
  explicit FailingSink(int failAt) : failAt_(failAt) {}
  void BlockWrite(const void* buffer, std::size_t count) override {
    if (++writes_ == failAt_) throw rtl::IoError(rtl::kDiskFull);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
  }
  std::vector<std::uint8_t> bytes;

 private:
  int failAt_;
  int writes_ = 0;
};

// Whether `bytes` are the numbered file's first bytes.
bool IsNumberedStart(const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != ByteAt(i)) return false;
  return true;
}

TEST(BandWriter, BandsArriveWholeAndInOrder) {
  // Rows of a few bytes to rows longer than a band; files of one band, of
  // a few (written as filled) and of many (on the writer's thread).
  const struct {
    std::size_t rowBytes;
    std::int32_t rows;
  } cases[] = {{3, 1}, {1000, 700}, {1000, 1200}, {4096, 64 * 3}, {4096, 64 * 4 + 1}, {7, 300001}, {300000, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows of " << c.rowBytes << " bytes");
    rtl::MemorySink out;
    formats::WriteRowBands(out, c.rowBytes, c.rows, Numbering{c.rowBytes});
    ASSERT_EQ(out.Bytes().size(), c.rowBytes * static_cast<std::size_t>(c.rows));
    EXPECT_TRUE(IsNumberedStart(out.Bytes()));
  }
  // Many small bands handed over one after another.
  rtl::MemorySink out;
  rtl::BandWriter writer(out, 8);
  std::size_t at = 0;
  for (int band = 0; band < 20000; ++band) {
    const std::size_t bytes = 1 + static_cast<std::size_t>(band % 8);
    std::uint8_t* dst = writer.Next();
    for (std::size_t i = 0; i < bytes; ++i) dst[i] = ByteAt(at + i);
    writer.Write(bytes);
    at += bytes;
  }
  writer.Finish();
  EXPECT_EQ(out.Bytes().size(), at);
  EXPECT_TRUE(IsNumberedStart(out.Bytes()));
}

TEST(BandWriter, AFailedWriteEndsTheWritingWithItsFault) {
  const std::size_t rowBytes = 4096;
  const std::int32_t rows = 64 * 40;  // 40 bands
  for (const int failAt : {1, 2, 20, 40}) {
    SCOPED_TRACE(failAt);
    FailingSink out(failAt);
    int filled = 0;
    try {
      formats::WriteRowBands(out, rowBytes, rows, [&](std::int32_t first, std::int32_t count, std::uint8_t* dst) {
        ++filled;
        Numbering{rowBytes}(first, count, dst);
      });
      ADD_FAILURE() << "no fault raised";
    } catch (const rtl::IoError& e) {
      EXPECT_EQ(e.Code(), rtl::kDiskFull);
    }
    // The bands before the failed one, whole, and not many more filled.
    EXPECT_EQ(out.bytes.size(), static_cast<std::size_t>(failAt - 1) * 64 * rowBytes);
    EXPECT_TRUE(IsNumberedStart(out.bytes));
    EXPECT_LE(filled, failAt + 4);
  }
}

TEST(BandWriter, AFailedFillEndsTheWritingWithItsFault) {
  const std::size_t rowBytes = 4096;
  for (const std::int32_t failAt : {0, 1, 39}) {
    SCOPED_TRACE(failAt);
    rtl::MemorySink out;
    EXPECT_THROW(formats::WriteRowBands(out, rowBytes, 64 * 40,
                                        [&](std::int32_t first, std::int32_t count, std::uint8_t* dst) {
                                          if (first / 64 == failAt) throw std::runtime_error("unreadable");
                                          Numbering{rowBytes}(first, count, dst);
                                        }),
                 std::runtime_error);
    // Some of the bands before it, whole and in order.
    EXPECT_LE(out.Bytes().size(), static_cast<std::size_t>(failAt) * 64 * rowBytes);
    EXPECT_EQ(out.Bytes().size() % (64 * rowBytes), 0u);
    EXPECT_TRUE(IsNumberedStart(out.Bytes()));
  }
}

}  // namespace
