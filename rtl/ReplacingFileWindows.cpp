// SPDX-License-Identifier: MIT
// The replacing save on Windows: a hidden content file beside the target,
// removed by the system unless the save completes, moved over the target
// in one step.
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include <optional>

#include "rtl/Errors.h"
#include "rtl/FileNames.h"
#include "rtl/ReplacingFile.h"
#include "rtl/WindowsText.h"

namespace rtl {
namespace {

constexpr unsigned kMaxAttempts = 1000;

// The attributes a replacement keeps from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE HandleOf(const File& file) { return reinterpret_cast<HANDLE>(::_get_osfhandle(file.Descriptor())); }

int LastError() { return static_cast<int>(::GetLastError()); }

// Whether the system removes the file when its last handle closes.
bool RemoveOnClose(const File& file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(HandleOf(file), FileDispositionInfo, &info, sizeof info) != 0;
}

// Gives the open file these attributes (FILE_ATTRIBUTE_NORMAL for none).
void SetAttributes(const File& file, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times left as they are
  info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(HandleOf(file), FileBasicInfo, &info, sizeof info);
}

// What an existing target is, looked at through a handle that asks for no
// access to its content, so that a file another program holds open is
// looked at too; nullopt for a new file.
struct TargetFacts {
  DWORD attributes;
  DWORD links;
  bool onDisk;  // a file, rather than a device or a pipe
};
std::optional<TargetFacts> FactsOfTarget(const std::string& target) {
  const HANDLE h = ::CreateFileW(win::SystemPath(target).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int err = LastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return std::nullopt;
    // Cannot be looked at: written in place, where a direct write gives its error.
    return TargetFacts{0, 1, false};
  }
  TargetFacts facts{0, 1, ::GetFileType(h) == FILE_TYPE_DISK};
  BY_HANDLE_FILE_INFORMATION info{};
  if (facts.onDisk && ::GetFileInformationByHandle(h, &info)) {
    facts.attributes = info.dwFileAttributes;
    facts.links = info.nNumberOfLinks;
  }
  ::CloseHandle(h);
  return facts;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target, InPlaceWrites inPlace)
    : target_(target), held_(inPlace == InPlaceWrites::kHeldUntilPublish) {
  const std::optional<TargetFacts> facts = FactsOfTarget(target);
  if (!facts) {  // a new file
    folder_ = FolderPart(target);
    newTarget_ = true;
    CreateBeside(0);
    return;
  }
  if ((facts->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw IoError(kAccessDenied, ERROR_ACCESS_DENIED);
  // A device or a pipe is written through, as a direct write would write
  // it; a link or a file with other hard links is written over in place.
  if (!facts->onDisk) {
    WriteThroughName();
    return;
  }
  if ((facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || facts->links > 1) {
    WriteInPlace();
    return;
  }
  // The write must be allowed to the target itself, not only to its folder.
  if ((facts->attributes & FILE_ATTRIBUTE_READONLY) != 0) throw IoError(kAccessDenied, ERROR_ACCESS_DENIED);
  folder_ = FolderPart(target_);
  try {
    CreateBeside(facts->attributes & kKeptAttributes);
  } catch (const IoError& e) {
    // A folder the process may not create files in: the target itself is written.
    if (e.Code() != kAccessDenied) throw;
    WriteInPlace();
  }
}

void ReplacingFile::CreateBeside(unsigned attributes) {
  attributes_ = attributes;
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = TemporaryName(target_);
    if (std::optional<File> created = File::CreateExclusive(candidate, 0666)) {
      out_ = std::move(*created);
      temporary_ = candidate;
      break;
    }
    if (attempt > kMaxAttempts) throw IoError(kSystemError, ERROR_FILE_EXISTS);
  }
  SetAttributes(out_, attributes_ | FILE_ATTRIBUTE_HIDDEN);
  // Where the file system cannot remove on close, Discard removes the file
  // on every failure, and only a killed save leaves it.
  unnamed_ = RemoveOnClose(out_, true);
}

void ReplacingFile::Discard() noexcept {
  out_ = File();  // a content still marked for removal goes with its handle
  if (!temporary_.empty()) ::DeleteFileW(win::SystemPath(temporary_).c_str());
  temporary_.clear();
  unnamed_ = false;
}

ReplacingFile::~ReplacingFile() { Discard(); }

File ReplacingFile::OpenHeldTarget() { return overwrite_ ? File::OpenToOverwrite(target_) : File::Create(target_); }

void ReplacingFile::SyncTargetFolder() { SyncFolder(folder_); }

void ReplacingFile::Publish() {
  if (PublishedInPlace()) return;
  SetAttributes(out_, attributes_);
  if (unnamed_ && !RemoveOnClose(out_, false)) RaiseIoError(LastError(), target_, true);
  unnamed_ = false;
  out_.Close();
  if (!::MoveFileExW(win::SystemPath(temporary_).c_str(), win::SystemPath(target_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    RaiseIoError(LastError(), target_, true);
  temporary_.clear();
}

}  // namespace rtl
