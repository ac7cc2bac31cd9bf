// SPDX-License-Identifier: MIT
// The replacing save on POSIX systems: the target looked up once, then
// everything done on descriptors of what that lookup found; an unnamed
// content linked into place where Linux allows, a marked hidden one renamed
// over the target otherwise.
#include "rtl/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/PosixDescriptors.h"
#include "rtl/System.h"

namespace rtl {
namespace {

constexpr unsigned kMaxAttempts = 1000;
// Lookups of a link whose destination keeps changing under them.
constexpr unsigned kMaxLookups = 16;

// A descriptor that only names a file or a folder, for the calls relative to
// it; where the system has no such descriptors, one opened for reading.
#ifdef O_PATH
constexpr int kLookOnly = O_PATH;
#else
constexpr int kLookOnly = O_RDONLY | O_NONBLOCK;
#endif

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where the file open as `fd`, reached through the link `target`, is: the
// system's own name for the descriptor where /proc tells it, the link's
// resolved path otherwise. The caller checks that the name holds that file.
std::string PathOf(int fd, const std::string& target) {
  char buf[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(self.c_str(), buf, sizeof buf - 1);
  if (n > 0 && buf[0] == '/') return std::string(buf, static_cast<std::size_t>(n));
  if (::realpath(target.c_str(), buf) != nullptr) return buf;
  return target;
}

// The extended attribute that marks a content file of this program's; its
// value names the saving process, its process-number space and the run of
// the system it ran in ("PID@SPACE@RUN").
constexpr const char* kMark = "user.pixolet-converter.saver";

// Where a process number means the same process as in this one: "SPACE@RUN".
// Empty where the system cannot tell, in which case nothing is marked or
// swept.
const std::string& ProcessPlace() {
  static const std::string place = [] {
    const std::string space = sys::ProcessNumberSpace();
    const std::string run = sys::SystemRunId();
    return space.empty() || run.empty() ? std::string() : space + "@" + run;
  }();
  return place;
}

// Whether `entry` is named as this program's content files are
// (".NAME.<16 hex digits>.part").
bool NamedAsContent(const std::string& entry) {
  constexpr std::size_t kHex = 16;
  const std::string suffix = ".part";
  if (entry.size() < 1 + 1 + 1 + kHex + suffix.size() || entry[0] != '.' ||
      entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::size_t dot = entry.size() - suffix.size() - kHex - 1;
  if (entry[dot] != '.') return false;
  const std::string digits = entry.substr(dot + 1, kHex);
  return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The process that marked the open file `fd` as its content, when that
// process ran where process numbers mean what they mean here: the same
// process-number space on the same run of the same system. -1 otherwise: a
// mark of another host's, of an earlier run or of no process is never
// taken as a process that has ended.
long MarkedSaver(int fd) {
  const std::string mark = sys::MarkOf(fd, kMark);
  const std::size_t at = mark.find('@');
  if (at == 0 || at == std::string::npos || mark.find_first_not_of("0123456789") != at) return -1;
  if (ProcessPlace().empty() || mark.compare(at + 1, std::string::npos, ProcessPlace()) != 0) return -1;
  const long pid = std::strtol(mark.c_str(), nullptr, 10);
  return pid > 0 ? pid : -1;
}

// Content files left by saves that were killed between naming their
// content and the rename: marked by a process that has ended, and with no
// name but that one. Each folder is looked through once a run: a batch
// saving many files into one folder would otherwise read it once for every
// file.
void RemoveStaleTemporaries(int folderFd, const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> swept;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!swept.insert(folder).second) return;
  }
  const int listing = OpenAt(folderFd, ".", O_RDONLY | O_DIRECTORY);
  if (listing < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    ::close(listing);
    return;
  }
  while (const dirent* e = ::readdir(dir.get())) {
    if (!NamedAsContent(e->d_name)) continue;
    const Descriptor content(OpenAt(folderFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (content.Get() < 0 || ::fstat(content.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    const long pid = MarkedSaver(content.Get());
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlinkat(folderFd, e->d_name, 0);
  }
}

}  // namespace

bool MarkAsContentOfThisProcess(const File& file) {
  if (ProcessPlace().empty()) return false;
  const std::string mark = std::to_string(::getpid()) + "@" + ProcessPlace();
  return sys::SetMark(file.Descriptor(), kMark, mark) == 0;
}

ReplacingFile::ReplacingFile(const std::string& target, InPlaceWrites inPlace)
    : target_(target), held_(inPlace == InPlaceWrites::kHeldUntilPublish) {
  for (unsigned lookup = 0; !Resolve(); ++lookup)
    if (lookup >= kMaxLookups) throw Error("The file " + FileNamePart(target) + " kept changing while it was saved");
}

void ReplacingFile::AdoptFolder(std::string path, int fd, std::string name) {
  folder_ = std::move(path);
  folderFd_ = fd;
  name_ = std::move(name);
}

bool ReplacingFile::Resolve() {
  const std::string folder = FolderPart(target_);
  const std::string name = FileNamePart(target_);
  Descriptor dir(OpenAt(AT_FDCWD, folder, kLookOnly | O_DIRECTORY));
  if (dir.Get() < 0) RaiseIoError(errno, target_, true);
  if (name.empty() || name == "." || name == "..") throw IoError(kAccessDenied, EISDIR);  // a folder
  Descriptor entry(OpenAt(dir.Get(), name, kLookOnly | O_NOFOLLOW));
  struct stat st {};
  if (entry.Get() < 0 && errno == ENOENT) {  // a new file
    AdoptFolder(folder, dir.Release(), name);
    newTarget_ = true;
    CreateBeside(0666);
    return true;
  }
  bool link = false;
  if (entry.Get() >= 0) {
    if (::fstat(entry.Get(), &st) != 0) RaiseIoError(errno, target_, true);
    link = S_ISLNK(st.st_mode);
  } else if (errno == ELOOP) {
    link = true;  // where descriptors cannot only name a file, a link refuses O_NOFOLLOW
  } else {
    RaiseIoError(errno, target_, true);
  }
  if (link) {
    // An existing target is written through its link, as a direct write
    // would follow it: the system's checks of links in shared folders apply.
    const Descriptor dest(OpenAt(dir.Get(), name, kLookOnly));
    if (dest.Get() < 0 && errno == ENOENT) {  // a link to a file not there yet: writing it creates the file
      WriteThroughName();
      return true;
    }
    if (dest.Get() < 0 || ::fstat(dest.Get(), &st) != 0) RaiseIoError(errno, target_, true);
    if (S_ISREG(st.st_mode)) {
      // The file replaced is the one the link named, in its own folder, if
      // that name still holds it.
      const std::string where = PathOf(dest.Get(), target_);
      Descriptor destDir(OpenAt(AT_FDCWD, FolderPart(where), kLookOnly | O_DIRECTORY));
      struct stat there {};
      if (destDir.Get() < 0 ||
          ::fstatat(destDir.Get(), FileNamePart(where).c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
          !SameFile(st, there))
        return false;
      AdoptFolder(FolderPart(where), destDir.Release(), FileNamePart(where));
    }
  } else if (S_ISREG(st.st_mode)) {
    AdoptFolder(folder, dir.Release(), name);
  }
  if (S_ISDIR(st.st_mode)) throw IoError(kAccessDenied, EISDIR);
  if (!S_ISREG(st.st_mode)) {  // a device or a pipe is written as it is
    WriteThroughName();
    return true;
  }
  device_ = static_cast<std::uint64_t>(st.st_dev);
  inode_ = static_cast<std::uint64_t>(st.st_ino);
  // The write must be allowed to the target itself, not only to its folder.
  if (::faccessat(folderFd_, name_.c_str(), W_OK, 0) != 0) RaiseIoError(errno, target_, true);
  if (st.st_nlink > 1 || ::faccessat(folderFd_, ".", W_OK | X_OK, 0) != 0) {
    WriteInPlace();
    return true;
  }
  CreateBeside(st.st_mode & 0777);
  // The replacement keeps the target's owner, group and permissions, read
  // from the file the lookup found; where the process may not give it the
  // owner, the target is written in place.
  const int fd = out_.Descriptor();
  if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    Discard();
    WriteInPlace();
    return true;
  }
  ::fchmod(fd, st.st_mode & 07777);
  return true;
}

void ReplacingFile::CreateBeside(unsigned mode) {
  RemoveStaleTemporaries(folderFd_, folder_);
  const std::string path = JoinPath(folder_, name_);
  if (sys::CanNameUnnamed()) {
    const int fd = sys::OpenUnnamed(folderFd_, mode);
    if (fd >= 0) {
      out_ = File::FromDescriptor(fd, path);
      unnamed_ = true;
      return;
    }
    if (errno != EOPNOTSUPP) RaiseIoError(errno, path, true);
  }
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = TemporaryEntry(name_);
    const int fd = OpenAt(folderFd_, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode & 0777);
    if (fd >= 0) {
      out_ = File::FromDescriptor(fd, path);
      temporary_ = candidate;
      MarkAsContentOfThisProcess(out_);
      return;
    }
    if (errno != EEXIST) RaiseIoError(errno, path, true);
    if (attempt > kMaxAttempts) throw IoError(kSystemError, EEXIST);
  }
}

bool ReplacingFile::NameUnnamedAs(int fd, const std::string& entry) {
  if (sys::NameUnnamed(fd, folderFd_, entry) == 0) return true;
  if (errno == EEXIST) return false;
  RaiseIoError(errno, target_, true);
}

void ReplacingFile::Discard() noexcept {
  out_ = File();  // closes the content first; an unnamed one vanishes with it
  if (!temporary_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, temporary_.c_str(), 0);
  temporary_.clear();
  unnamed_ = false;
}

ReplacingFile::~ReplacingFile() {
  Discard();
  if (folderFd_ >= 0) ::close(folderFd_);
}

File ReplacingFile::OpenHeldTarget() {
  if (!overwrite_) return File::Create(target_);
  // The file the lookup found, under the name it had then: a name that now
  // holds another file, or a link, is not written.
  const int fd = OpenAt(folderFd_, name_, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) RaiseIoError(errno, target_, true);
  File target = File::FromDescriptor(fd, target_);
  struct stat st {};
  if (::fstat(fd, &st) != 0) RaiseIoError(errno, target_, true);
  if (static_cast<std::uint64_t>(st.st_dev) != device_ || static_cast<std::uint64_t>(st.st_ino) != inode_)
    throw Error("The file " + FileNamePart(target_) + " was replaced by another one while it was saved");
  ClearNonBlocking(fd);
  return target;
}

void ReplacingFile::SyncTargetFolder() { SyncOpenFolder(OpenAt(folderFd_, ".", O_RDONLY | O_DIRECTORY), folder_); }

// The content is closed, and its close checked, before it takes any name:
// a second descriptor that only reads keeps it for the naming and for
// taking the mark off afterwards.
void ReplacingFile::Publish() {
  if (PublishedInPlace()) return;
  const int keeper = unnamed_ ? sys::ReopenForReading(out_.Descriptor())
                              : OpenAt(folderFd_, temporary_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (keeper < 0) RaiseIoError(errno, target_, true);
  const File kept = File::FromDescriptor(keeper, target_);  // closed quietly: it has written nothing
  out_.Close();
  // A new target takes the whole content under its own name in one step,
  // unless a file has taken the name since: that one is replaced.
  if (unnamed_ && newTarget_ && NameUnnamedAs(keeper, name_)) {
    unnamed_ = false;
    return;
  }
  if (unnamed_) {
    // Marked first, so that the name never stands without the mark.
    MarkAsContentOfThisProcess(kept);
    for (unsigned attempt = 0;; ++attempt) {
      const std::string candidate = TemporaryEntry(name_);
      if (NameUnnamedAs(keeper, candidate)) {
        temporary_ = candidate;
        break;
      }
      if (attempt > kMaxAttempts) throw IoError(kSystemError, EEXIST);
    }
    unnamed_ = false;
  }
  if (::renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) != 0) RaiseIoError(errno, target_, true);
  temporary_.clear();
  // The output is no content file any more: a later save must never take it
  // for one, whatever it is renamed to.
  sys::RemoveMark(keeper, kMark);
}

}  // namespace rtl
