// SPDX-License-Identifier: MIT
// Saves whose syncs or closes fail, as on a failing disk or a network file
// system: this test program puts its own fdatasync, fsync, syncfs and close
// in front of the system's, which fail with EIO when told to and otherwise
// make the real calls (a failing close closes the descriptor all the same).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/ReplacingFile.h"
#include "rtl/SaveGroup.h"
#include "tests/TempDir.h"

namespace {

// Which calls fail: the n-th call from now of each kind (1 for the next),
// 0 for none; closes count only descriptors open for writing.
struct Faults {
  int fdatasync = 0, fsync = 0, syncfs = 0, close = 0;
};
Faults faults;

int Injected(int& countdown, long call, int fd) {
  if (countdown > 0 && --countdown == 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(call, fd));
}

}  // namespace

extern "C" int fdatasync(int fd) { return Injected(faults.fdatasync, SYS_fdatasync, fd); }
extern "C" int fsync(int fd) { return Injected(faults.fsync, SYS_fsync, fd); }
extern "C" int syncfs(int fd) { return Injected(faults.syncfs, SYS_syncfs, fd); }
extern "C" int close(int fd) {
  const int flags = faults.close > 0 ? ::fcntl(fd, F_GETFL) : -1;
  const int rc = static_cast<int>(::syscall(SYS_close, fd));
  if (rc == 0 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && --faults.close == 0) {
    errno = EIO;
    return -1;
  }
  return rc;
}

namespace {

using Bytes = std::vector<unsigned char>;
Bytes BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::unique_ptr<rtl::ReplacingFile> Written(const std::string& target, const std::string& content) {
  auto out = std::make_unique<rtl::ReplacingFile>(target);
  out->Out().BlockWrite(content.data(), content.size());
  return out;
}

// The message a failed save raises, or "" when it succeeds.
std::string SaveMessage(const std::string& target, const std::string& content) {
  try {
    Written(target, content)->Commit();
  } catch (const rtl::IoError& e) {
    EXPECT_EQ(e.Code(), rtl::kSystemError);
    EXPECT_EQ(e.SystemError(), EIO);
    return e.Message();
  }
  return {};
}

// A single save: a content that did not reach the disk never replaces the
// target, and a folder that could not be synced after the rename is
// reported, not ignored. EIO is 5, but no denied access.
TEST(SyncFailure, SingleSave) {
  TempDir dir;
  WriteBytes(dir / "t", {1});
  faults = {1, 0, 0};
  EXPECT_EQ(SaveMessage(dir / "t", "new"), "I/O error 5");
  EXPECT_EQ(ReadBytes(dir / "t"), Bytes{1});
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t"});

  faults = {0, 1, 0};
  EXPECT_EQ(SaveMessage(dir / "t", "new"), "Written, but not known to be on the disk: I/O error 5")
      << "the folder is synced after the rename";
  EXPECT_EQ(ReadBytes(dir / "t"), BytesOf("new"));
  faults = {};
}

// A content whose close fails never takes the target's place, nor a new
// target's name; a target written in place says it was written.
TEST(SyncFailure, FailedClose) {
  TempDir dir;
  WriteBytes(dir / "t", {1});
  WriteBytes(dir / "linked", {1});
  ASSERT_EQ(::link((dir / "linked").c_str(), (dir / "link2").c_str()), 0);
  const std::set<std::string> before = Listing(dir.Path());
  for (const char* target : {"t", "new"}) {
    SCOPED_TRACE(target);
    faults = {0, 0, 0, 1};
    EXPECT_EQ(SaveMessage(dir / target, "fresh"), "I/O error 5");
    faults = {};
    EXPECT_EQ(Listing(dir.Path()), before);
  }
  EXPECT_EQ(ReadBytes(dir / "t"), Bytes{1});

  faults = {0, 0, 0, 1};
  EXPECT_EQ(SaveMessage(dir / "linked", "fresh"), "Written, but not known to be on the disk: I/O error 5");
  faults = {};
  EXPECT_EQ(ReadBytes(dir / "link2"), BytesOf("fresh"));

  // In a batch, the failed one is reported and absent, the other written.
  rtl::SaveGroup group;
  group.Add(0, Written(dir / "a", "new a"));
  group.Add(1, Written(dir / "b", "new b"));
  faults = {0, 0, 0, 1};
  const std::vector<rtl::SaveGroup::Failure> failures = group.Commit();
  faults = {};
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].id, 0u);
  EXPECT_FALSE(failures[0].replaced);
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  EXPECT_EQ(ReadBytes(dir / "b"), BytesOf("new b"));
}

// Saves finished together: a failed first sync leaves every target on that
// file system as it was; a failed last sync leaves every target replaced,
// and says it is not known to be on the disk.
TEST(SyncFailure, SaveGroup) {
  TempDir dir;
  WriteBytes(dir / "a", {1});
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    rtl::SaveGroup group;
    group.Add(0, Written(dir / "a", "new a"));
    group.Add(1, Written(dir / "b", "new b"));
    faults = {0, 0, failing};
    const std::vector<rtl::SaveGroup::Failure> failures = group.Commit();
    faults = {};
    ASSERT_EQ(failures.size(), 2u);
    for (const rtl::SaveGroup::Failure& f : failures) {
      EXPECT_EQ(f.message, "I/O error 5 (Input/output error)");
      EXPECT_EQ(f.replaced, failing == 2);
    }
    if (failing == 1) {
      EXPECT_EQ(ReadBytes(dir / "a"), Bytes{1});
      EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"a"});
    } else {
      EXPECT_EQ(ReadBytes(dir / "a"), BytesOf("new a"));
      EXPECT_EQ(ReadBytes(dir / "b"), BytesOf("new b"));
      EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"a", "b"}));
    }
  }
}

}  // namespace
