#include "platform/rtl/HeapBlock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/rtl/Errors.h"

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
