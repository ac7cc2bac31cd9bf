// SPDX-License-Identifier: MIT
#include "rtl/HeapBlock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <utility>

#include "rtl/Errors.h"
#include "tests/rtl/ChildProcess.h"

namespace {

long ResidentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Large blocks of changing sizes, as a series of conversions takes them:
// each is given back whole when released, so the program does not grow.
TEST(HeapBlock, LargeBlocksAreGivenBackWhenReleased) {
  const long before = ResidentKiB();
  for (const std::size_t mib : {16, 12, 20, 9, 14}) {
    rtl::HeapBlock block(mib << 20);
    std::memset(block.Data(), 0x5A, block.Size());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data()) % alignof(std::max_align_t), 0u);
  }
  EXPECT_LT(ResidentKiB() - before, 2048) << "released blocks stayed resident";
}

// Rows a decoder has handed on are forgotten: the pages wholly inside the
// range leave the resident set, and the bytes outside it, on pages it only
// touches, are kept.
TEST(HeapBlock, ForgottenPagesLeaveAndTheBytesBesideThemStay) {
  rtl::HeapBlock block(std::size_t{32} << 20);
  std::memset(block.Data(), 0x5A, block.Size());
  const long before = ResidentKiB();
  const std::size_t from = 1000, bytes = (std::size_t{24} << 20) + 77;
  block.Forget(from, bytes);
  EXPECT_GT(before - ResidentKiB(), 23 * 1024) << "forgotten pages stayed resident";
  std::size_t changed = 0;
  for (std::size_t at = 0; at < block.Size(); ++at)
    if ((at < from || at >= from + bytes) && block.Data()[at] != 0x5A) ++changed;
  EXPECT_EQ(changed, 0u) << "bytes outside the forgotten range changed";
  block.Forget(block.Size() - 10, 1000);  // past the end: nothing
  rtl::HeapBlock small(100);
  std::memset(small.Data(), 1, 100);
  small.Forget(0, 100);  // a block from malloc keeps its bytes
  EXPECT_EQ(small.Data()[50], 1);
}

// Kept for a batch, released blocks come back for blocks that fit them, and
// the memory kept stays what the largest conversion held.
TEST(HeapBlock, KeptBlocksComeBackForBlocksThatFitThem) {
  const int code = CodeInChild([] { rtl::HeapBlock::KeepReleasedBlocks(); },
                               [] {
                                 // Whether a block of `bytes` is one kept from before: fresh ones are zeroed.
                                 const auto kept = [](std::size_t bytes) {
                                   rtl::HeapBlock b(bytes);
                                   const bool old = b.Data()[0] == 0x5A && b.Data()[b.Size() - 1] == 0x5A;
                                   std::memset(b.Data(), 0x5A, b.Size());  // what a conversion does to it
                                   return old;
                                 };
                                 if (kept(8 << 20)) ::_exit(1);
                                 if (!kept(6 << 20)) ::_exit(2);  // fits the 8 MiB block
                                 if (kept(3 << 20)) ::_exit(3);   // would waste more than half of it
                                 if (kept(9 << 20)) ::_exit(4);   // too large for it
                                 const long before = ResidentKiB();
                                 for (int i = 0; i < 20; ++i)
                                   for (const std::size_t mib : {16, 12, 20, 9, 14}) kept(mib << 20);
                                 if (ResidentKiB() - before > 3 * 20 * 1024) ::_exit(5);  // three blocks at the most
                               });
  EXPECT_EQ(code, kNoError);
}

TEST(HeapBlock, MovesKeepOneOwner) {
  rtl::HeapBlock a(3 << 20);
  std::uint8_t* data = a.Data();
  rtl::HeapBlock b(std::move(a));
  EXPECT_EQ(b.Data(), data);
  EXPECT_EQ(b.Size(), std::size_t{3} << 20);
  EXPECT_EQ(a.Data(), nullptr);
  b = rtl::HeapBlock(100);
  EXPECT_EQ(b.Size(), 100u);
  EXPECT_EQ(rtl::HeapBlock(0).Data(), nullptr);
  EXPECT_THROW(rtl::HeapBlock(std::size_t{1} << 62), rtl::OutOfMemory);
}

}  // namespace
