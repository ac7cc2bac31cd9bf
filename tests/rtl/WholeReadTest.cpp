// SPDX-License-Identifier: MIT
// Files read whole by several threads: this test program puts its own
// preadv2 in front of the system's, so that a file can seem held in memory
// in part, or not at all, or its reads fail, as on a file being read from
// a disk.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/HeapBlock.h"
#include "rtl/WholeRead.h"
#include "tests/TempDir.h"

namespace {

// What the reads that must not wait for a disk find.
enum class Held {
  kAsTheSystemSays,  // the real call
  kNothing,          // nothing is in memory
  kPieces,           // a few pieces are: short reads, then nothing now and then
  kFailing,          // the reads fail after the first few
};
std::atomic<Held> held{Held::kAsTheSystemSays};
std::atomic<int> calls{0};
std::mutex threadsLock;
std::set<std::thread::id> threads;  // that read without waiting

ssize_t Real(int fd, const iovec* iov, int count, off_t offset, int flags) {
  return ::syscall(SYS_preadv2, fd, iov, count, static_cast<long>(offset), 0L, flags);
}

}  // namespace

extern "C" ssize_t preadv2(int fd, const iovec* iov, int count, off_t offset, int flags) {
  const int call = ++calls;
  {
    const std::lock_guard<std::mutex> guard(threadsLock);
    threads.insert(std::this_thread::get_id());
  }
  switch (held.load()) {
    case Held::kAsTheSystemSays:
      return Real(fd, iov, count, offset, flags);
    case Held::kNothing:
      errno = EAGAIN;
      return -1;
    case Held::kPieces: {
      if (call % 5 == 0) {
        errno = EAGAIN;
        return -1;
      }
      iovec shorter = iov[0];
      shorter.iov_len = std::min<std::size_t>(shorter.iov_len, 300000 + 4096 * static_cast<std::size_t>(call % 7));
      return Real(fd, &shorter, 1, offset, flags);
    }
    case Held::kFailing:
      if (call > 3) {
        errno = EIO;
        return -1;
      }
      return Real(fd, iov, count, offset, flags);
  }
  return -1;
}

namespace {

// A file whose every 4-byte word holds its own offset, cut to `size`.
std::string Numbered(const TempDir& dir, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i / 4) >> (8 * (i % 4)));
  std::string path = dir / ("numbered-" + std::to_string(size));
  rtl::File out = rtl::File::Create(path);
  out.BlockWrite(bytes.data(), bytes.size());
  out.Close();
  return path;
}

// The index of the first byte of `block` that is not the numbered file's,
// or its size.
std::size_t FirstWrong(const rtl::HeapBlock& block) {
  for (std::size_t i = 0; i < block.Size(); ++i)
    if (block.Data()[i] != static_cast<std::uint8_t>((i / 4) >> (8 * (i % 4)))) return i;
  return block.Size();
}

struct WholeRead : ::testing::Test {
  void TearDown() override { held = Held::kAsTheSystemSays; }
  TempDir dir;
};

TEST_F(WholeRead, GivesEveryByteHoweverLittleOfTheFileIsHeld) {
  // Under a part's least size, a few parts with odd ends, parts of whole
  // pages but for the last one's 3 bytes, more parts than most machines
  // have cores.
  const std::size_t sizes[] = {1, (std::size_t{4} << 20) - 1, (std::size_t{9} << 20) + 3, (std::size_t{36} << 20) + 3,
                               (std::size_t{37} << 20) + 4097};
  for (const Held h : {Held::kAsTheSystemSays, Held::kNothing, Held::kPieces, Held::kFailing})
    for (const std::size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << "held " << static_cast<int>(h) << ", " << size << " bytes");
      const std::string path = Numbered(dir, size);
      rtl::File in = rtl::File::OpenRead(path);
      rtl::HeapBlock block(size, rtl::HeapBlock::Pages::kAsWritten);
      calls = 0;
      held = h;
      rtl::ReadWhole(in, block.Data(), block.Size());
      held = Held::kAsTheSystemSays;
      EXPECT_EQ(FirstWrong(block), size);
    }
}

TEST_F(WholeRead, ThreadsShareAFileHeldInMemory) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
  const std::size_t size = std::size_t{37} << 20;
  rtl::File in = rtl::File::OpenRead(Numbered(dir, size));  // just written: in the page cache
  rtl::HeapBlock block(size, rtl::HeapBlock::Pages::kAsWritten);
  threads.clear();
  rtl::ReadWhole(in, block.Data(), block.Size());
  EXPECT_EQ(FirstWrong(block), size);
  EXPECT_GT(threads.size(), 1u);
  // A file not held at its start is read by this thread alone, in order.
  threads.clear();
  calls = 0;
  held = Held::kNothing;
  rtl::ReadWhole(in, block.Data(), block.Size());
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(threads.size(), 1u);
}

TEST_F(WholeRead, AFileThatEndsFirstIsRefused) {
  for (const std::size_t size : {std::size_t{1000}, std::size_t{37} << 20}) {
    rtl::File in = rtl::File::OpenRead(Numbered(dir, size));
    rtl::HeapBlock block(size + 1, rtl::HeapBlock::Pages::kAsWritten);
    try {
      rtl::ReadWhole(in, block.Data(), block.Size());
      ADD_FAILURE() << size << " bytes read as " << size + 1;
    } catch (const rtl::IoError& e) {
      EXPECT_EQ(e.Code(), 100);
    }
  }
}

}  // namespace
