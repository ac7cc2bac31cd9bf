#include "platform/rtl/ReplacingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/rtl/Errors.h"
#include "platform/rtl/FileNames.h"

namespace rtl {
namespace {

// An existing target is written through its link, as a direct write would.
std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    target_ = target;
    out_ = File::Create(target);
    return;
  }
  target_ = exists ? Resolved(target) : target;
  if (exists) {
    // The write must be allowed to the target itself, not only to its folder.
    if (::access(target_.c_str(), W_OK) != 0) throw IoError(IoCodeForErrno(errno, target_, true));
  }
  const std::string base = FolderPart(target_) + "/." + FileNamePart(target_) + ".";
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = base + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
    if (std::optional<File> created = File::CreateExclusive(candidate)) {
      out_ = std::move(*created);
      temporary_ = candidate;
      break;
    }
    if (attempt > 1000) throw IoError(EEXIST);
  }
  // The replaced file keeps its permissions.
  if (exists) ::chmod(temporary_.c_str(), st.st_mode & 07777);
}

ReplacingFile::~ReplacingFile() {
  if (temporary_.empty()) return;
  out_ = File();  // closes the content first
  ::unlink(temporary_.c_str());
}

void ReplacingFile::Commit() {
  out_.Close();
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw IoError(IoCodeForErrno(errno, target_, true));
  temporary_.clear();
}

}  // namespace rtl
