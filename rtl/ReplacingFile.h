// SPDX-License-Identifier: MIT
#pragma once
// Saving without leaving a half-written file: the new content goes to a
// fresh file beside the target, which replaces the target only when the
// whole content is written and on the disk. Until then, and on every failure,
// the target keeps its old content, or does not appear when it was new; a
// save that is killed leaves nothing behind.
//
// Where a replacement could not keep what the target is, the target is
// written in place instead, as a direct write would do: a file with other
// hard links, one whose owner or group the process cannot give a new file,
// one in a folder the process may not write to, a link to a file that does
// not exist yet, and a file that is not a regular one (a device). A regular
// file written in place keeps its old content until the whole new content
// is known and room for it is set aside on the disk; only then is it
// written over, and cut to its new length. A content that does not fit the
// disk, beside the target or in its place, fails with "Disk full" and
// leaves the target whole: the old content is never given up to make room.
//
// The target's name is looked up once: what it names then (through a link,
// as a direct write would follow it, with the system's own checks of links)
// is the file replaced, in the folder it is in, and the file whose owner,
// group and permissions the new one takes.
//
// A content file beside the target has no name until it is complete where
// the system allows (/proc mounted); otherwise, and for the moment between
// naming it and the rename, it has an unpredictable hidden name and carries
// a mark of this program's, by which a later save tells a content file left
// by a killed save from any other file.
//
// On Windows the content file is hidden and marked for removal when its
// handle closes, so that the system removes it if the process ends before
// the save does; the mark is lifted just before the content takes the
// target's name (MoveFileEx, which replaces the old file in one step and
// returns once the move is on the disk). The content is written through
// and flushed; it takes the target's attributes, and the access rights its
// folder gives new files.

#include <cstdint>
#include <string>

#include "rtl/Errors.h"
#include "rtl/File.h"

namespace rtl {

// When a target that is written through its name (a device, a link to a
// file not there yet) is touched: as soon as the save begins (the window's
// saves), or only when the content is published, the content waiting in
// memory until then (a batch, which reads every input before any output
// touches a file). A regular file written in place always waits.
enum class InPlaceWrites { kAtOnce, kHeldUntilPublish };

class ReplacingFile {
 public:
  // Checks that the target may be written (raising the I/O error a direct
  // write would give) and creates the file the content goes to. A content
  // that does not fit beside the target fails as it is written.
  explicit ReplacingFile(const std::string& target, InPlaceWrites inPlace = InPlaceWrites::kAtOnce);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  rtl::File& Out() { return out_; }
  // Syncs and closes the content and puts it in the target's place.
  void Commit();
  // Commit without its syncs, for saves finished together (SaveGroup): the
  // content must be on the disk already, and the folder is synced after.
  // A failure before the content takes the target's place leaves the target
  // as it was; one after raises NotKnownOnDisk.
  void Publish();
  // The folder the target is in, which Publish changes.
  const std::string& Folder() const noexcept { return folder_; }
  // Whether the target is written in place rather than replaced.
  bool InPlace() const noexcept { return inPlace_; }

 private:
  void CreateBeside(unsigned mode);
  // A regular file written in place: its content waits in memory until
  // Publish, which writes it over the old one once it is known to fit.
  void WriteInPlace();
  // A target that is no regular file (a device, a link to a file not there
  // yet), written through its name.
  void WriteThroughName();
  // Closes and removes the content written beside the target, if any.
  void Discard() noexcept;
  // Writes the content held in memory into the target itself.
  void WriteHeldContent();
  // The target written in place, open for writing.
  File OpenHeldTarget();
  // Publish for a target written in place: false for one that is replaced.
  bool PublishedInPlace();
  // Waits until the folder's new entry is on the disk.
  void SyncTargetFolder();
#ifndef _WIN32
  // Looks the target up and prepares its save; false when what a link
  // named changed during the lookup.
  bool Resolve();
  void AdoptFolder(std::string path, int fd, std::string name);
  // Gives the unnamed content (open as `fd`) the name `entry` beside the
  // target; false when a file has it.
  bool NameUnnamedAs(int fd, const std::string& entry);
#endif

  std::string target_;
  std::string folder_;
  std::string temporary_;  // the named file beside the target, while it exists
  bool inPlace_ = false;
  bool overwrite_ = false;   // in place over a regular file's old content
  bool unnamed_ = false;     // the content has no name until Commit
  bool newTarget_ = false;   // no file had the target's name when the save began
  bool held_ = false;        // in-place writes wait in memory for Publish
  unsigned attributes_ = 0;  // Windows: the target's attributes, which the content takes
  rtl::File out_;
#ifndef _WIN32
  int folderFd_ = -1;                     // the folder the target is in, looked up once
  std::string name_;                      // the target's name in it, and the content's while it has one
  std::uint64_t device_ = 0, inode_ = 0;  // the file written in place
#endif
};

// A save whose content took the target's place, or was written into it,
// but whose last step failed: the target holds the new content, which is
// not known to be on the disk.
class NotKnownOnDisk : public IoError {
 public:
  explicit NotKnownOnDisk(const IoError& cause)
      : IoError(cause.Code(), cause.SystemError(), "Written, but not known to be on the disk: " + cause.Message()),
        cause_(cause) {}
  // The failure itself, without the words that say the target was written.
  const IoError& Cause() const noexcept { return cause_; }

 private:
  IoError cause_;
};

// A name for a content file beside `target` while it is written: hidden,
// and different at every call.
std::string TemporaryName(const std::string& target);
// The same name, without the folder, for a target named `entry`.
std::string TemporaryEntry(const std::string& entry);

// Marks `file` as a content file of this process's, for the sweep of a
// later save; false where the file system keeps no marks.
bool MarkAsContentOfThisProcess(const File& file);

}  // namespace rtl
