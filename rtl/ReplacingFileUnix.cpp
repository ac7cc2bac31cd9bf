// SPDX-License-Identifier: MIT
// The replacing save on POSIX systems: an unnamed content linked into
// place where Linux allows, a marked hidden one renamed over the target
// otherwise.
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
#include "rtl/System.h"

namespace rtl {
namespace {

constexpr unsigned kMaxAttempts = 1000;

// An existing target is written through its link, as a direct write would.
std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
}

// The extended attribute that marks a content file of this program's; its
// value names the saving process and its process-number space.
constexpr const char* kMark = "user.pixolet-converter.saver";

// This process's process-number space ("pid:[N]"): a process number means
// something only within it. Empty where /proc cannot tell, in which case
// nothing is marked or swept.
const std::string& PidSpace() {
  static const std::string space = sys::ProcessNumberSpace();
  return space;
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

// The process that marked the file at `path` as its content, when that
// process ran in this process-number space; -1 otherwise.
long MarkedSaver(const std::string& path) {
  const std::string mark = sys::MarkOf(path, kMark);
  if (mark.empty()) return -1;
  const std::size_t at = mark.find('@');
  if (at == 0 || at == std::string::npos || mark.find_first_not_of("0123456789") != at) return -1;
  if (PidSpace().empty() || mark.substr(at + 1) != PidSpace()) return -1;
  const long pid = std::strtol(mark.c_str(), nullptr, 10);
  return pid > 0 ? pid : -1;
}

// Content files left by saves that were killed between naming their
// content and the rename. Each folder is looked through once a run: a batch
// saving many files into one folder would otherwise read it once for every
// file.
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
    if (!NamedAsContent(e->d_name)) continue;
    const long pid = MarkedSaver(folder + "/" + e->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir.get()), e->d_name, 0);
  }
}

}  // namespace

bool MarkAsContentOfThisProcess(const File& file) {
  if (PidSpace().empty()) return false;
  const std::string mark = std::to_string(::getpid()) + "@" + PidSpace();
  return sys::SetMark(file.Descriptor(), kMark, mark) == 0;
}

ReplacingFile::ReplacingFile(const std::string& target, InPlaceWrites inPlace)
    : target_(target), held_(inPlace == InPlaceWrites::kHeldUntilPublish) {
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
  if (::access(target_.c_str(), W_OK) != 0) RaiseIoError(errno, target_, true);
  if (st.st_nlink > 1 || ::access(folder_.c_str(), W_OK | X_OK) != 0) {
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
    const std::string candidate = TemporaryName(target_);
    if (std::optional<File> created = File::CreateExclusive(candidate, mode)) {
      out_ = std::move(*created);
      temporary_ = candidate;
      MarkAsContentOfThisProcess(out_);
      return;
    }
    if (attempt > kMaxAttempts) throw IoError(kSystemError, EEXIST);
  }
}

bool ReplacingFile::LinkUnnamedAs(const std::string& path) {
  if (sys::NameUnnamed(out_.Descriptor(), path) == 0) return true;
  if (errno == EEXIST) return false;
  RaiseIoError(errno, target_, true);
}

// Gives the unnamed content a name beside the target, for the rename.
// Marked first, so that the name never stands without the mark.
void ReplacingFile::LinkUnnamed() {
  MarkAsContentOfThisProcess(out_);
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = TemporaryName(target_);
    if (LinkUnnamedAs(candidate)) {
      temporary_ = candidate;
      return;
    }
    if (attempt > kMaxAttempts) throw IoError(kSystemError, EEXIST);
  }
}

void ReplacingFile::Discard() noexcept {
  out_ = File();  // closes the content first; an unnamed one vanishes with it
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  unnamed_ = false;
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Publish() {
  if (PublishedInPlace()) return;
  // A new target takes the whole content under its own name in one step,
  // unless a file has taken the name since: that one is replaced.
  if (unnamed_ && newTarget_ && LinkUnnamedAs(target_)) {
    out_.Close();
    return;
  }
  if (unnamed_) LinkUnnamed();
  out_.Close();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) RaiseIoError(errno, target_, true);
  temporary_.clear();
}

}  // namespace rtl
