// SPDX-License-Identifier: MIT
// Saves finished together: every target replaced whole and on the disk,
// the order of ids for a target named twice, one failure kept to its own
// file, and nothing left by a batch killed before it finished.

#include "rtl/SaveGroup.h"
#include "rtl/System.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/TempDir.h"
#include "tests/rtl/DiskExtents.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

std::unique_ptr<rtl::ReplacingFile> Written(const std::string& target, const std::string& content) {
  auto out = std::make_unique<rtl::ReplacingFile>(target);
  out->Out().BlockWrite(content.data(), content.size());
  return out;
}

Bytes BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(SaveGroup, FinishesEverySaveWholeAndOnTheDisk) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  WriteBytes(dir / "old", {1});
  WriteBytes(dir / "linked", {2});
  fs::create_hard_link(dir / "linked", dir / "sub/other-name");  // written in place
  const std::string big(2 << 20, 'b');
  rtl::SaveGroup group;
  group.Add(0, Written(dir / "new", big));
  group.Add(1, Written(dir / "old", "replaced"));
  group.Add(2, Written(dir / "linked", "in place"));
  group.Add(3, Written(dir / "sub/deeper", big));
  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(ReadBytes(dir / "new"), BytesOf(big));
  EXPECT_EQ(ReadBytes(dir / "old"), BytesOf("replaced"));
  EXPECT_EQ(ReadBytes(dir / "sub/other-name"), BytesOf("in place"));
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"new", "old", "linked", "sub"}));
  EXPECT_EQ(Listing(dir / "sub"), (std::set<std::string>{"deeper", "other-name"}));
  for (const char* name : {"new", "sub/deeper"}) {
    const std::optional<unsigned> pending = ExtentsNotOnTheDisk(dir / name);
    if (!pending) GTEST_SKIP() << "the file system does not map extents";
    EXPECT_EQ(*pending, 0u) << name;
  }
  EXPECT_TRUE(group.Commit().empty());  // the group starts again empty
}

// Added in any order, a target named twice ends with the later id's
// content; a save that cannot be finished fails alone, leaving its target.
TEST(SaveGroup, LaterIdsWinAndFailuresStayTheirOwn) {
  TempDir dir;
  fs::create_directory(dir / "gone");
  WriteBytes(dir / "kept", {7});
  rtl::SaveGroup group;
  group.Add(5, Written(dir / "t", "later"));
  group.Add(2, Written(dir / "t", "earlier"));
  group.Add(3, Written(dir / "gone/x", "lost folder"));
  group.Add(4, Written(dir / "kept", "new"));
  // Nothing is in it until the save is finished, where contents can be
  // written without a name; elsewhere the content's own name goes with it.
  fs::remove_all(dir / "gone");
  const std::vector<rtl::SaveGroup::Failure> failures = group.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].id, 3u);
  EXPECT_FALSE(failures[0].message.empty());
  EXPECT_EQ(ReadBytes(dir / "t"), BytesOf("later"));
  EXPECT_EQ(ReadBytes(dir / "kept"), BytesOf("new"));
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"t", "kept"}));
}

// Killed with its contents written but not finished, a batch leaves each
// target as it was and nothing beside it.
TEST(SaveGroup, KilledBatchLeavesNothingBehind) {
  if (!rtl::sys::CanNameUnnamed()) GTEST_SKIP() << "contents are named from the start on this system";
  TempDir dir;
  WriteBytes(dir / "a", {1});
  const pid_t pid = ::fork();
  if (pid == 0) {
    rtl::SaveGroup group;
    group.Add(0, Written(dir / "a", "new a"));
    group.Add(1, Written(dir / "b", "new b"));
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"a"});
  EXPECT_EQ(ReadBytes(dir / "a"), Bytes{1});
}

}  // namespace
