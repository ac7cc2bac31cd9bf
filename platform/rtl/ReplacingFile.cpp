#include "platform/rtl/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "platform/rtl/Errors.h"
#include "platform/rtl/FileNames.h"

namespace rtl {
namespace {

constexpr unsigned kMaxAttempts = 1000;

// An existing target is written through its link, as a direct write would.
std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
}

// Whether `bytes` of new content fit the disk beside the target, or fit only
// once the target's own blocks are given up. A content that fits nowhere is
// still written beside: its "Disk full" then leaves the target as it was.
bool FitsBeside(const std::string& folder, std::uint64_t bytes, const struct stat& target) {
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return true;
  const std::uint64_t free = std::uint64_t{fs.f_bavail} * fs.f_frsize;
  const std::uint64_t held = std::uint64_t(target.st_blocks) * 512;
  return bytes <= free || bytes > free + held;
}

// The process number in the name of a content file this program's saves
// make (".NAME.PID-N.part"), or -1 when `entry` is not one.
long SaverOf(const std::string& entry) {
  const std::string suffix = ".part";
  if (entry.size() <= suffix.size() + 4 || entry[0] != '.' ||
      entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
    return -1;
  const std::string stem = entry.substr(0, entry.size() - suffix.size());
  const std::size_t dot = stem.rfind('.');
  if (dot == 0 || dot == std::string::npos) return -1;
  const std::string middle = stem.substr(dot + 1);
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return -1;
  if (middle.find_first_not_of("0123456789") != dash || middle.find_first_not_of("0123456789", dash + 1) != std::string::npos)
    return -1;
  const long pid = std::strtol(middle.c_str(), nullptr, 10);
  return pid > 0 ? pid : -1;
}

// Content files of earlier saves into `folder` whose process has ended
// without finishing (killed between naming its content and the rename).
// Each folder is looked through once a run: a batch saving many files into
// one folder would otherwise read it once for every file.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> swept;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (!swept.insert(folder).second) return;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* e = ::readdir(dir.get())) {
    const long pid = SaverOf(e->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir.get()), e->d_name, 0);
  }
}

}  // namespace

std::string TemporaryName(const std::string& target, long pid, unsigned attempt) {
  return FolderPart(target) + "/." + FileNamePart(target) + "." + std::to_string(pid) + "-" +
         std::to_string(attempt) + ".part";
}

ReplacingFile::ReplacingFile(const std::string& target, std::uint64_t bytes) : target_(target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {  // a new file
    folder_ = FolderPart(target);
    newTarget_ = true;
    CreateBeside(0666);
    return;
  }
  const bool link = S_ISLNK(st.st_mode);
  if ((link && ::stat(target.c_str(), &st) != 0) || !S_ISREG(st.st_mode)) {
    // A link to a file not there yet is written through, which creates the
    // file it names; a device or a pipe is written as it is.
    WriteInPlace();
    return;
  }
  if (link) target_ = Resolved(target);  // replaced is the file it names, not the link
  folder_ = FolderPart(target_);
  // The write must be allowed to the target itself, not only to its folder.
  if (::access(target_.c_str(), W_OK) != 0) throw IoError(IoCodeForErrno(errno, target_, true));
  if (st.st_nlink > 1 || ::access(folder_.c_str(), W_OK | X_OK) != 0 || !FitsBeside(folder_, bytes, st)) {
    WriteInPlace();
    return;
  }
  CreateBeside(st.st_mode & 0777);
  // The replacement keeps the target's owner, group and permissions; where
  // the process may not give it the owner, the target is written in place.
  const int fd = out_.Descriptor();
  if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    Discard();
    WriteInPlace();
    return;
  }
  ::fchmod(fd, st.st_mode & 07777);
}

void ReplacingFile::CreateBeside(unsigned mode) {
  RemoveStaleTemporaries(folder_);
  if (std::optional<File> unnamed = File::CreateUnnamed(folder_, mode)) {
    out_ = std::move(*unnamed);
    unnamed_ = true;
    return;
  }
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = TemporaryName(target_, ::getpid(), attempt);
    if (std::optional<File> created = File::CreateExclusive(candidate, mode)) {
      out_ = std::move(*created);
      temporary_ = candidate;
      return;
    }
    if (attempt > kMaxAttempts) throw IoError(EEXIST);
  }
}

void ReplacingFile::WriteInPlace() {
  out_ = File::Create(target_);
  inPlace_ = true;
}

bool ReplacingFile::LinkUnnamedAs(const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(out_.Descriptor());
  int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
  if (rc != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)  // no /proc: link the descriptor itself
    rc = ::linkat(out_.Descriptor(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  if (rc == 0) return true;
  if (errno == EEXIST) return false;
  throw IoError(IoCodeForErrno(errno, target_, true));
}

// Gives the unnamed content a name beside the target, for the rename.
void ReplacingFile::LinkUnnamed() {
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = TemporaryName(target_, ::getpid(), attempt);
    if (LinkUnnamedAs(candidate)) {
      temporary_ = candidate;
      return;
    }
    if (attempt > kMaxAttempts) throw IoError(EEXIST);
  }
}

void ReplacingFile::Discard() noexcept {
  out_ = File();  // closes the content first; an unnamed one vanishes with it
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  unnamed_ = false;
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Commit() {
  // The content is on the disk before it takes the target's place, so that a
  // crash leaves either the old file or the new one whole.
  out_.Sync();
  Publish();
  if (!inPlace_) SyncFolder(folder_);
}

void ReplacingFile::Publish() {
  if (inPlace_) {
    out_.Close();
    return;
  }
  // A new target takes the whole content under its own name in one step,
  // unless a file has taken the name since: that one is replaced.
  if (unnamed_ && newTarget_ && LinkUnnamedAs(target_)) {
    out_.Close();
    return;
  }
  if (unnamed_) LinkUnnamed();
  out_.Close();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw IoError(IoCodeForErrno(errno, target_, true));
  temporary_.clear();
}

}  // namespace rtl
