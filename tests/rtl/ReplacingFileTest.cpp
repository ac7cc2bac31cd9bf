// SPDX-License-Identifier: MIT
// The replacing save against real targets: what the target is afterwards
// (bytes, links, owner, permissions), what is left in its folder, and what a
// failure or a killed save leaves behind.

#include "rtl/ReplacingFile.h"
#include "rtl/System.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/File.h"
#include "rtl/SaveGroup.h"
#include "tests/TempDir.h"
#include "tests/rtl/ChildProcess.h"
#include "tests/rtl/DiskExtents.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The extended attribute that marks a content file of the saver's.
constexpr const char* kMark = "user.pixolet-converter.saver";

// Writes `content` to `target` through a ReplacingFile; with `fail` the save
// is abandoned after the write with an error, as a full disk ends it.
void Replace(const std::string& target, const std::string& content, bool fail) {
  rtl::ReplacingFile out(target);
  out.Out().BlockWrite(content.data(), content.size());
  if (fail) throw rtl::IoError(rtl::kDiskFull);
  out.Commit();
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// How a save run in a child ended, besides an IoError's code.
constexpr int kReplaced = 200, kInPlace = 201, kWider = 202, kSkipped = 203;

// Saves `content` over `target` in a child process, as an unprivileged user
// with `dropped`. The content file beside the target may at no moment allow
// more than the target's permissions `mode` did (one written in place waits
// in memory).
int SaveInChild(bool dropped, const std::string& target, const std::string& content, unsigned mode) {
  const auto none = [] {};
  const auto setup = dropped ? std::function<void()>(DropPrivileges) : std::function<void()>(none);
  return CodeInChild(setup, [&] {
    rtl::ReplacingFile out(target);
    struct stat st {};
    ::fstat(out.Out().Descriptor(), &st);
    if (!out.InPlace() && (st.st_mode & 0777 & ~mode) != 0) ::_exit(kWider);
    out.Out().BlockWrite(content.data(), content.size());
    out.Commit();
    ::_exit(out.InPlace() ? kInPlace : kReplaced);
  });
}

TEST(ReplacingFile, ReplacesOnlyWhenWhole) {
  TempDir dir;
  WriteBytes(dir / "t.bin", {1, 2, 3});
  ::chmod((dir / "t.bin").c_str(), 0640);
  EXPECT_EQ(CodeOf([&] { Replace(dir / "t.bin", "new", true); }), rtl::kDiskFull);
  EXPECT_EQ(ReadBytes(dir / "t.bin"), (Bytes{1, 2, 3}));
  EXPECT_EQ(CodeOf([&] { Replace(dir / "fresh.bin", "new", true); }), rtl::kDiskFull);
  EXPECT_FALSE(fs::exists(dir / "fresh.bin"));
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t.bin"}) << "a partial file was left";

  Replace(dir / "t.bin", "new", false);
  EXPECT_EQ(ReadBytes(dir / "t.bin"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(StatOf(dir / "t.bin").st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

  // A new file whose name another program takes during the save replaces
  // that file, as the save of an existing one would.
  {
    rtl::ReplacingFile out(dir / "taken.bin");
    out.Out().BlockWrite("ours", 4);
    WriteBytes(dir / "taken.bin", {9});
    out.Commit();
  }
  EXPECT_EQ(ReadBytes(dir / "taken.bin"), (Bytes{'o', 'u', 'r', 's'}));
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"t.bin", "taken.bin"}));
}

TEST(ReplacingFile, RefusesWhatADirectWriteWouldRefuse) {
  TempDir dir;
  WriteBytes(dir / "ro.bin", {1});
  ::chmod((dir / "ro.bin").c_str(), 0444);
  fs::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0555);
  fs::create_directory(dir / "folder");
  ::chmod(dir.Path().c_str(), 0755);
  const auto replace = [](std::string target) { return [target] { Replace(target, "x", false); }; };
  EXPECT_EQ(CodeInChild(DropPrivileges, replace(dir / "ro.bin")), rtl::kAccessDenied);
  EXPECT_EQ(CodeInChild(DropPrivileges, replace(dir / "locked/new.bin")), rtl::kAccessDenied);
  EXPECT_EQ(CodeOf(replace(dir / "nodir/new.bin")), rtl::kInvalidFilename);
  EXPECT_EQ(CodeOf(replace(dir / "folder")), rtl::kAccessDenied);
  EXPECT_EQ(CodeOf([] {
              rtl::ReplacingFile out("/dev/full");
              out.Out().BlockWrite("abc", 3);
              out.Commit();
            }),
            rtl::kDiskFull);
  EXPECT_EQ(ReadBytes(dir / "ro.bin"), (Bytes{1}));
  EXPECT_FALSE(fs::exists(dir / "locked/new.bin"));
}

// Each kind of target keeps what it is: a replacement where it can, a write
// in place where replacing would lose something.
TEST(ReplacingFile, TargetsKeepTheirLinksOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files other owners";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;  // makes "t", and "dest" where it is a link
    bool dropped;                              // saved by an unprivileged user
    int outcome;
    unsigned mode;  // of what "t" names, afterwards
    uid_t owner;
    nlink_t links;
  };
  const auto file = [](unsigned mode, uid_t owner) {
    return [=](const TempDir& d) {
      WriteBytes(d / "t", {1, 2, 3});
      ::chmod((d / "t").c_str(), mode);
      ASSERT_EQ(::chown((d / "t").c_str(), owner, owner), 0);
    };
  };
  const Case cases[] = {
      {"plain file", file(0640, 0), false, kReplaced, 0640, 0, 1},
      {"private file", file(0600, 0), false, kReplaced, 0600, 0, 1},
      {"file of another owner", file(0644, kNobody), false, kReplaced, 0644, kNobody, 1},
      {"second hard link",
       [&](const TempDir& d) {
         file(0644, 0)(d);
         ASSERT_EQ(::link((d / "t").c_str(), (d / "other").c_str()), 0);
       },
       false, kInPlace, 0644, 0, 2},
      {"owner the saver cannot give",
       [&](const TempDir& d) {
         file(0666, 0)(d);
         ::chmod(d.Path().c_str(), 0777);
       },
       true, kInPlace, 0666, 0, 1},
      {"folder the saver may not write",
       [&](const TempDir& d) {
         file(0666, 0)(d);
         ::chmod(d.Path().c_str(), 0555);
       },
       true, kInPlace, 0666, 0, 1},
      {"link to a file",
       [&](const TempDir& d) {
         WriteBytes(d / "dest", {1});
         ::chmod((d / "dest").c_str(), 0640);
         fs::create_symlink("dest", d / "t");
       },
       false, kReplaced, 0640, 0, 1},
      {"link to a file not there yet", [](const TempDir& d) { fs::create_symlink("dest", d / "t"); }, false, kInPlace,
       0, 0, 1},
  };
  const std::string content = "new content";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    c.make(dir);
    const std::set<std::string> before = Listing(dir.Path());
    const bool link = fs::is_symlink(dir / "t");
    const unsigned oldMode = fs::exists(dir / "t") ? StatOf(dir / "t").st_mode & 0777 : 0666;
    EXPECT_EQ(SaveInChild(c.dropped, dir / "t", content, oldMode), c.outcome);

    EXPECT_EQ(ReadBytes(dir / "t"), Bytes(content.begin(), content.end()));
    if (fs::exists(dir / "other")) {
      EXPECT_EQ(ReadBytes(dir / "other"), Bytes(content.begin(), content.end()));
    }
    EXPECT_EQ(fs::is_symlink(dir / "t"), link);
    const struct stat st = StatOf(dir / "t");
    if (c.mode != 0) {
      EXPECT_EQ(st.st_mode & 0777, c.mode);
    }
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.owner);
    EXPECT_EQ(st.st_nlink, c.links);
    std::set<std::string> after = before;
    after.insert("dest");
    if (!fs::exists(dir / "dest")) after.erase("dest");
    EXPECT_EQ(Listing(dir.Path()), after) << "something was left beside the target";
  }
}

// A small file system (tmpfs) over `dir` while it lives, where the
// process may mount one (as root).
class SmallFileSystem {
 public:
  SmallFileSystem(const TempDir& dir, const char* options)
      : path_(dir.Path().string()), mounted_(::mount("pixolet-test", path_.c_str(), "tmpfs", 0, options) == 0) {}
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_;
};

// On a small disk, a content that does not fit beside the target fails
// "Disk full", even where it would fit in the target's own place: the old
// content is never given up for room.
TEST(ReplacingFile, ContentThatDoesNotFitBesideLeavesTheTarget) {
  TempDir dir;
  const SmallFileSystem small(dir, "size=6m");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  const std::string old(3 << 20, 'o');
  WriteBytes(dir / "t", Bytes(old.begin(), old.end()));
  for (const std::size_t size : {std::size_t{4} << 20, std::size_t{8} << 20}) {
    const std::string content(size, 'n');
    EXPECT_EQ(CodeOf([&] { Replace(dir / "t", content, false); }), rtl::kDiskFull);
    EXPECT_EQ(ReadBytes(dir / "t"), Bytes(old.begin(), old.end()));
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t"});
  }
  const std::string fits(2 << 20, 'f');
  EXPECT_EQ(CodeOf([&] { Replace(dir / "t", fits, false); }), kNoError);
  EXPECT_EQ(ReadBytes(dir / "t"), Bytes(fits.begin(), fits.end()));
}

// A save killed before it finishes leaves nothing beside the target. What a
// save killed while naming its content leaves carries the program's mark,
// and a later save removes it once its process is gone; every other file
// stays, however it is named.
TEST(ReplacingFile, KilledSaveLeavesNothingBehind) {
  if (!rtl::sys::CanNameUnnamed()) GTEST_SKIP() << "contents are named from the start on this system";
  TempDir dir;
  WriteBytes(dir / "t", {1});
  const pid_t pid = ::fork();
  if (pid == 0) {
    rtl::ReplacingFile out(dir / "t");
    const std::string content(1 << 20, 'k');
    out.Out().BlockWrite(content.data(), content.size());
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"t"});
  EXPECT_EQ(ReadBytes(dir / "t"), Bytes{1});

  // A content file marked by a process that has ended, one marked by a live
  // one, one named as ours without the mark, and another program's file
  // named alike.
  const std::string dead = rtl::TemporaryName(dir / "t");
  const std::string live = rtl::TemporaryName(dir / "u");
  const std::string unmarked = rtl::TemporaryName(dir / "t");
  const std::string notes = dir / ".notes.2023-12.part";
  for (const std::string& f : {dead, live, unmarked, notes}) WriteBytes(f, {9});
  const pid_t marker = ::fork();
  if (marker == 0) {
    rtl::File f = rtl::File::OpenRead(dead);
    ::_exit(rtl::MarkAsContentOfThisProcess(f) ? 0 : 1);
  }
  ::waitpid(marker, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "the file system keeps no marks";
  ASSERT_TRUE(rtl::MarkAsContentOfThisProcess(rtl::File::OpenRead(live)));
  // The ended process's mark on a file with a second name elsewhere, and on
  // one from another host (or an earlier run of this one).
  char mark[256];
  const ssize_t n = ::getxattr(dead.c_str(), kMark, mark, sizeof mark);
  ASSERT_GT(n, 0);
  const std::string deadMark(mark, static_cast<std::size_t>(n));
  const std::string linked = rtl::TemporaryName(dir / "t");
  const std::string otherHost = rtl::TemporaryName(dir / "t");
  for (const std::string& f : {linked, otherHost}) WriteBytes(f, {9});
  ASSERT_EQ(::link(linked.c_str(), (dir / "kept").c_str()), 0);
  const std::string otherMark = deadMark.substr(0, deadMark.rfind('@') + 1) + "00000000-0000-0000-0000-000000000000";
  ASSERT_EQ(::setxattr(linked.c_str(), kMark, deadMark.data(), deadMark.size(), 0), 0);
  ASSERT_EQ(::setxattr(otherHost.c_str(), kMark, otherMark.data(), otherMark.size(), 0), 0);

  Replace(dir / "t", "new", false);
  EXPECT_FALSE(fs::exists(dead));
  for (const std::string& f : {live, unmarked, notes, linked, otherHost}) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_NE(rtl::TemporaryName(dir / "t"), rtl::TemporaryName(dir / "t")) << "content names can be foreseen";
  EXPECT_LT(::getxattr((dir / "t").c_str(), kMark, mark, sizeof mark), 0) << "the output kept the saver's mark";
}

// A finished output carries no mark, however its content was named on the
// way: renamed to a content's name, a later save leaves it alone.
TEST(ReplacingFile, OutputsAreNoContentFiles) {
  TempDir dir;
  char mark[256];
  for (int round = 0; round < 2; ++round) {
    WriteBytes(dir / "t", {1});
    Replace(dir / "t", "new", false);
    Replace(dir / "fresh", "new", false);
    for (const char* name : {"t", "fresh"})
      EXPECT_LT(::getxattr((dir / name).c_str(), kMark, mark, sizeof mark), 0) << name;
    const std::string renamed = rtl::TemporaryName(dir / "x");
    fs::rename(dir / "t", renamed);
    pid_t pid = ::fork();  // a later save, in a process of its own, which sweeps the folder
    if (pid == 0) {
      Replace(dir / "u", "other", false);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(fs::exists(renamed));
    fs::remove(renamed);
  }
}

// The target's name is looked up once. Another user who may rename entries
// in a shared folder keeps swapping the target's name between a link to a
// file outside it and a plain file of theirs: where the system refuses to
// follow such links, no save ever replaces the file outside, nor gives it
// that user as its owner.
TEST(ReplacingFile, SwappedNameNeverReachesAFileOutside) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to save as one user while another swaps names";
  // The setting is the system's: test programs that change it run one at a time.
  const int lock = ::open("/tmp/pixolet-test-protected-symlinks.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }
  } unlock{lock};
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const char* setting = "/proc/sys/fs/protected_symlinks";
  const Bytes was = ReadBytes(setting);
  WriteBytes(setting, {'1', '\n'});
  struct Restore {
    const char* path;
    Bytes bytes;
    ~Restore() { WriteBytes(path, bytes); }
  } restore{setting, was};
  if (ReadBytes(setting) != Bytes{'1', '\n'}) GTEST_SKIP() << "cannot make the system refuse links in shared folders";

  TempDir shared, outside;
  ::chmod(shared.Path().c_str(), 01777);
  const std::string victim = outside / "victim";
  WriteBytes(victim, {'v'});
  ::chmod(victim.c_str(), 0600);
  const std::string t = shared / "t";
  const std::string other = shared / "other";
  const pid_t swapper = ::fork();
  if (swapper == 0) {
    DropPrivileges();
    WriteBytes(t, {'p'});
    if (::symlink(victim.c_str(), other.c_str()) != 0) ::_exit(1);
    const std::string spare = shared / "spare";
    const auto isLink = [](const std::string& path) {
      struct stat st {};
      return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    for (unsigned swap = 0;; ++swap) {
      ::renameat2(AT_FDCWD, t.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
      // A save that replaced the link itself: a new link takes its place.
      if (swap % 16 == 0 && !isLink(t) && !isLink(other) && ::symlink(victim.c_str(), spare.c_str()) == 0)
        ::rename(spare.c_str(), other.c_str());
    }
  }
  while (!fs::is_symlink(other) && !fs::is_symlink(t)) ::usleep(1000);
  for (int save = 0; save < 2000; ++save) {
    try {
      Replace(t, "saved", false);
    } catch (const rtl::Error&) {
    }
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(ReadBytes(victim), Bytes{'v'});
  const struct stat st = StatOf(victim);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A target written in place (here one with a second hard link) keeps its
// old content, under both names, when the new one does not fit the disk;
// one that fits is written whole, cut to its own length.
TEST(ReplacingFile, InPlaceTargetKeepsItsContentUntilTheNewOneFits) {
  TempDir dir;
  const SmallFileSystem small(dir, "size=1m");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  const Bytes old(500 << 10, 'o');
  WriteBytes(dir / "t", old);
  ASSERT_EQ(::link((dir / "t").c_str(), (dir / "other").c_str()), 0);
  const std::string big(2 << 20, 'n');
  EXPECT_EQ(CodeOf([&] { Replace(dir / "t", big, false); }), rtl::kDiskFull);
  // The same in a batch, whose contents wait for the group's end.
  rtl::SaveGroup group;
  auto held = std::make_unique<rtl::ReplacingFile>(dir / "t", rtl::InPlaceWrites::kHeldUntilPublish);
  held->Out().BlockWrite(big.data(), big.size());
  group.Add(0, std::move(held));
  const std::vector<rtl::SaveGroup::Failure> failures = group.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].message, "Disk full");
  EXPECT_EQ(ReadBytes(dir / "t"), old);
  EXPECT_EQ(ReadBytes(dir / "other"), old);
  const std::string fits(300 << 10, 'f');
  EXPECT_EQ(CodeOf([&] { Replace(dir / "t", fits, false); }), kNoError);
  EXPECT_EQ(ReadBytes(dir / "other"), Bytes(fits.begin(), fits.end()));
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"t", "other"}));
}

// Where /proc is not mounted (a container), an unnamed content could not be
// given a name by an unprivileged user: the save uses a named one instead,
// and succeeds.
TEST(ReplacingFile, SavesWithoutProc) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to hide /proc in a mount namespace";
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  WriteBytes(dir / "old", {1});
  ASSERT_EQ(::chown((dir / "old").c_str(), 65534, 65534), 0);
  const int code = CodeInChild(
      [] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
          ::_exit(kSkipped);
        DropPrivileges();
      },
      [&] {
        Replace(dir / "new", "fresh", false);
        Replace(dir / "old", "replaced", false);
      });
  if (code == kSkipped) GTEST_SKIP() << "cannot make a mount namespace here";
  EXPECT_EQ(code, kNoError);
  EXPECT_EQ(ReadBytes(dir / "new"), (Bytes{'f', 'r', 'e', 's', 'h'}));
  EXPECT_EQ(ReadBytes(dir / "old"), (Bytes{'r', 'e', 'p', 'l', 'a', 'c', 'e', 'd'}));
  EXPECT_EQ(Listing(dir.Path()), (std::set<std::string>{"new", "old"}));
}

// When the save reports success the new content is on the disk: no extent
// of the file is still waiting to be written.
TEST(ReplacingFile, ContentIsOnTheDiskWhenTheSaveEnds) {
  TempDir dir;
  WriteBytes(dir / "t", {1});
  Replace(dir / "t", std::string(4 << 20, 's'), false);
  const std::optional<unsigned> pending = ExtentsNotOnTheDisk(dir / "t");
  if (!pending) GTEST_SKIP() << "the file system does not map extents";
  EXPECT_EQ(*pending, 0u);
}

}  // namespace
