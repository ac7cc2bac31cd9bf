// SPDX-License-Identifier: MIT
// Each I/O condition provoked for real, as root too: limits and lost
// privileges are set in a child process so that the test process keeps its own.

#include "rtl/File.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "rtl/Errors.h"
#include "tests/TempDir.h"
#include "tests/rtl/ChildProcess.h"

namespace {

// Exercises the file layer from a plain round trip through its failures down to the wording of its
// errors. Conditions that need a limit or a lost privilege run through CodeInChild, which hands
// the raised code back as an exit status. Files that are not regular are opened in children with
// an alarm, since such an open could block. The last test skips real I/O and feeds errno values
// straight to RaiseIoError, to check both the short and the detailed message.
TEST(File, ReadsAndWritesWholeBlocks) {
  TempDir dir;
  const std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 250};
  {
    rtl::File out = rtl::File::Create(dir / "a.bin");
    out.BlockWrite(bytes.data(), bytes.size());
    out.Close();
  }
  rtl::File in = rtl::File::OpenRead(dir / "a.bin");
  ASSERT_EQ(in.Size(), 6);
  std::vector<unsigned char> back(6);
  in.BlockRead(back.data(), back.size());
  EXPECT_EQ(back, bytes);
  // The six bytes have been consumed, so asking for even one more must raise an error instead of
  // returning short.
  EXPECT_EQ(CodeOf([&] { in.BlockRead(back.data(), 1); }), rtl::kReadBeyondEnd);
}

TEST(File, CreateEmptiesAnExistingFile) {
  TempDir dir;
  WriteBytes(dir / "old.bin", {9, 9, 9, 9});
  // Nothing is written before the close, so an empty file afterwards can only come from Create
  // cutting the four old bytes.
  rtl::File::Create(dir / "old.bin").Close();
  EXPECT_TRUE(ReadBytes(dir / "old.bin").empty());
}

TEST(File, ReadOnlyFileOpensForReading) {
  TempDir dir;
  WriteBytes(dir / "ro.bin", {7});
  ::chmod((dir / "ro.bin").c_str(), 0444);
  ::chmod(dir.Path().c_str(), 0755);
  // Root passes over permission bits, so the open runs as another user. Mode 0444 then makes it
  // fail if OpenRead asks for write access too, and 0755 on the folder lets that user reach the
  // file.
  EXPECT_EQ(CodeInChild(DropPrivileges, [&] { rtl::File::OpenRead(dir / "ro.bin"); }), kNoError);
}

TEST(File, EachFailureGivesItsCode) {
  TempDir dir;
  WriteBytes(dir / "file", {1, 2, 3});
  WriteBytes(dir / "secret", {1});
  ::chmod((dir / "secret").c_str(), 0600);
  ::chmod(dir.Path().c_str(), 0755);
  std::filesystem::create_directory(dir / "folder");
  // The link names itself, so following it ends in ELOOP, an error none of the specific codes
  // covers.
  std::filesystem::create_symlink("loop", dir / "loop");
  // Larger than the 10-byte file-size limit below, so that the write has to cross it.
  std::vector<unsigned char> buf(64);

  struct Case {
    const char* what;
    // Runs in the child before the action. A limit of 3 descriptors, for example, allows only
    // numbers 0 to 2, which leaves none for the file when the standard streams are open.
    std::function<void()> setup;
    std::function<void()> action;
    // Compared with an exit status, so 254 would mean a failed setup or a foreign exception and -1
    // a death by signal. The file-size row therefore also requires that SIGXFSZ, which by default
    // ends a process writing past its limit, does not do so here.
    int code;
  };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {"missing file", none, [&] { rtl::File::OpenRead(dir / "nothing"); }, rtl::kFileNotFound},
      {"missing folder, reading", none, [&] { rtl::File::OpenRead(dir / "nodir/x"); }, rtl::kInvalidFilename},
      {"missing folder, creating", none, [&] { rtl::File::Create(dir / "nodir/x"); }, rtl::kInvalidFilename},
      {"path through a file", none, [&] { rtl::File::OpenRead(dir / "file/x"); }, rtl::kInvalidFilename},
      {"folder read as a file", none, [&] { rtl::File::OpenRead(dir / "folder"); }, rtl::kAccessDenied},
      {"folder created as a file", none, [&] { rtl::File::Create(dir / "folder"); }, rtl::kAccessDenied},
      {"no permission to read", DropPrivileges, [&] { rtl::File::OpenRead(dir / "secret"); }, rtl::kAccessDenied},
      {"no permission to create", DropPrivileges, [&] { rtl::File::Create(dir / "file"); }, rtl::kAccessDenied},
      {"too many open files", [] { Limit(RLIMIT_NOFILE, 3); }, [&] { rtl::File::OpenRead(dir / "file"); },
       rtl::kTooManyOpenFiles},
      {"read beyond the end", none, [&] { rtl::File::OpenRead(dir / "file").BlockRead(buf.data(), 4); },
       rtl::kReadBeyondEnd},
      {"full disk", none, [&] { rtl::File::Create("/dev/full").BlockWrite(buf.data(), buf.size()); }, rtl::kDiskFull},
      {"file-size limit", [] { Limit(RLIMIT_FSIZE, 10); },
       [&] { rtl::File::Create(dir / "big").BlockWrite(buf.data(), buf.size()); }, rtl::kDiskFull},
      {"any other failure", none, [&] { rtl::File::OpenRead(dir / "loop"); }, kSystemErrorStatus},
  };
  // Rows without a setup fork as well, so every outcome is read in the same way and no row affects
  // the next.
  for (const Case& c : cases) EXPECT_EQ(CodeInChild(c.setup, c.action), c.code) << c.what;
}

// A named pipe, a socket or a device is refused at once with a message that
// says what it is; an open that waited on a pipe fails by the alarm.
TEST(File, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.raw").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir / "sock.bmp";
  // The path must be strictly shorter than the fixed array: the copy below adds no terminator and
  // relies on the zeroed byte after it.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
  // Binding is what creates the socket's entry in the folder; nothing needs to listen on it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const struct {
    std::string path;
    bool create;
    const char* message;
  } cases[] = {
      {dir / "pipe.raw", false, "The file pipe.raw cannot be opened: it is a named pipe, not a picture file"},
      {dir / "sock.bmp", false, "The file sock.bmp cannot be opened: it is a socket, not a picture file"},
      {"/dev/zero", false, "The file zero cannot be opened: it is a device, not a picture file"},
      {dir / "pipe.raw", true, "The file pipe.raw cannot be written: it is a named pipe that nothing reads from"},
  };
  for (const auto& c : cases) {
    // A child for each case, because the alarm's signal ends the process that waits. It exits with
    // 0 for the expected message, 1 for a different one and 2 when the open succeeds.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(5);
      try {
        if (c.create)
          rtl::File::Create(c.path);
        else
          rtl::File::OpenRead(c.path);
      } catch (const rtl::Error& e) {
        ::_exit(e.Message() == c.message ? 0 : 1);
      }
      ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.path << (WIFSIGNALED(status) ? ": waited" : ": another outcome");
  }
  ::close(sock);
}

// Every errno an open, a read, a write, a sync or a rename can meet: the
// message comes from the program's own code where one fits, and from the
// system's number (with its words on the command line) where none does,
// even where that number equals one of the codes (EIO is 5, ENETDOWN 100,
// ENETUNREACH 101).
TEST(IoError, MessagesBySystemError) {
  TempDir dir;
  const struct {
    int err;
    // Changes the meaning of ENOENT: a file to be read was not found, while one to be created has
    // an unusable name.
    bool creating;
    const char* message;
    const char* detailed;  // nullptr: the same as the message
  } cases[] = {
      {ENOENT, false, "File not found", nullptr},
      {ENOENT, true, "Invalid filename", nullptr},
      {ENOTDIR, false, "Invalid filename", nullptr},
      {ENAMETOOLONG, true, "Invalid filename", nullptr},
      {EMFILE, false, "Too many open files", nullptr},
      {ENFILE, true, "Too many open files", nullptr},
      {EACCES, true, "File access denied", nullptr},
      {EPERM, true, "File access denied", nullptr},
      {EROFS, true, "File access denied", "The file system is read-only"},
      {EISDIR, true, "File access denied", "It is a folder, not a file"},
      {ETXTBSY, true, "File access denied", nullptr},
      {ENOSPC, true, "Disk full", nullptr},
      {EDQUOT, true, "Disk full", nullptr},
      {EFBIG, true, "Disk full", nullptr},
      {EIO, true, "I/O error 5", "I/O error 5 (Input/output error)"},
      {ENETDOWN, false, "I/O error 100", "I/O error 100 (Network is down)"},
      {ENETUNREACH, true, "I/O error 101", "I/O error 101 (Network is unreachable)"},
      {EEXIST, true, "I/O error 17", "I/O error 17 (File exists)"},
      {ELOOP, false, "I/O error 40", "I/O error 40 (Too many levels of symbolic links)"},
      {EXDEV, true, "I/O error 18", "I/O error 18 (Invalid cross-device link)"},
      {ESTALE, false, "I/O error 116", "I/O error 116 (Stale file handle)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    try {
      // The file itself is never made but its folder exists, which is why ENOENT when reading
      // gives "File not found" here and not the result of the missing folder below.
      rtl::RaiseIoError(c.err, dir / "file", c.creating);
    } catch (const rtl::IoError& e) {
      EXPECT_EQ(e.Message(), c.message);
      // The number survives even where several share a message, as ENOSPC, EDQUOT and EFBIG all do
      // with "Disk full".
      EXPECT_EQ(e.SystemError(), c.err);
      EXPECT_EQ(rtl::DetailedMessage(e), c.detailed != nullptr ? c.detailed : c.message);
    }
  }
  // A file whose folder is missing: the command line says so.
  try {
    // Same errno and same flag as the first row of the table; only the missing parent folder turns
    // the message into "Invalid filename".
    rtl::RaiseIoError(ENOENT, dir / "missing/file", false);
  } catch (const rtl::IoError& e) {
    EXPECT_EQ(e.Message(), "Invalid filename");
    EXPECT_EQ(rtl::DetailedMessage(e), "No such folder");
  }
  // The program's own findings carry no system error.
  EXPECT_EQ(rtl::IoError(rtl::kReadBeyondEnd).Message(), "Read beyond end of file");
  // With no errno to explain, the detailed text falls back to the plain message.
  EXPECT_EQ(rtl::DetailedMessage(rtl::IoError(rtl::kDiskFull)), "Disk full");
}

}  // namespace
