// SPDX-License-Identifier: MIT
#pragma once
// What the program asks of the operating system outside its files' own
// reads and writes: unnamed files, write-back control, file-system syncs,
// marks on files, fresh mappings, the heap's keeping of freed memory, the
// open-file limit, what a path names, terminals and interrupts. One
// implementation file per system: SystemLinux.cpp; SystemPosix.cpp for the
// other POSIX systems, with the portable fallback of each (every caller
// works with the fallback, only less well); SystemUnix.cpp for what every
// POSIX system does alike; SystemWindows.cpp for Windows, where the files
// themselves (FileWindows.cpp, ReplacingFileWindows.cpp) call the system
// directly and the group at the end is not declared.
//
// Calls that can fail return 0, or -1 with errno set, as the system calls
// they stand for do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rtl::sys {

// The system's own words for the error number `err` (errno's numbers; on
// Windows, those GetLastError gives).
std::string ErrorText(int err);

// What a path names, following links: the file system it is on, the file's
// number there, and whether it is a folder.
struct PathFacts {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool folder = false;
};
// nullopt where nothing is there (or it cannot be looked at).
std::optional<PathFacts> FactsOf(const std::string& path);

// The file system the open file `fd` is on; 0 where the system cannot say.
std::uint64_t DeviceOf(int fd);

// Whether `fd` (0, 1 or 2) is a terminal.
bool IsTerminal(int fd);

// While one lives, an interrupt (Ctrl+C) or a termination request waits
// until it is gone (on POSIX systems, for the thread that holds it); on
// Windows a Ctrl+C pressed meanwhile is ignored.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  alignas(8) unsigned char saved_[128];  // the signal mask it replaced
};

// `size` bytes of fresh zeroed memory mapped on their own (nullptr on
// failure), their pages made at once where the system can and `makePages`
// asks it, otherwise as they are first written.
void* MapFresh(std::size_t size, bool makePages = true);
// Gives back an area from MapFresh.
void UnmapFresh(void* area, std::size_t size) noexcept;
// Tells the system that the whole pages of `size` bytes at `area` (memory
// the program holds, from MapFresh or the heap, on a page's start) hold
// nothing to keep: it takes
// them back (at once on Linux; Windows when it wants memory), and their
// bytes may read as anything after.
void ForgetPages(void* area, std::size_t size) noexcept;

// Reads up to `count` bytes at `offset` as far as the system holds them in
// memory already, never waiting for a disk: the bytes read, 0 at the file's
// end, or -1 with errno (EAGAIN where the bytes are not held, EOPNOTSUPP
// where the system cannot read so).
std::ptrdiff_t ReadHeldAt(int fd, void* to, std::size_t count, std::int64_t offset);

// The heap maps blocks from `mappedFrom` bytes on their own and keeps up to
// `keep` bytes freed at its top for the next blocks, where it can be told.
void KeepFreedMemory(std::size_t mappedFrom, std::size_t keep);

// Raises the limit on open files to the most this process may have; the
// limit then, or `fallback` where it cannot be read (SIZE_MAX: none).
std::size_t RaiseOpenFileLimit(std::size_t fallback);

// `count` bytes from the system's random generator; false where it has
// none to give.
bool RandomBytes(void* buffer, std::size_t count);

#ifndef _WIN32
// What the POSIX files (File.cpp, ReplacingFileUnix.cpp) ask beyond POSIX.

// A new file without a name (Linux's O_TMPFILE) in the folder open as
// `folderFd`, opened for writing: its descriptor, or -1 with errno set;
// EOPNOTSUPP where the system or the file system has none.
int OpenUnnamed(int folderFd, unsigned mode);

// Whether a file from OpenUnnamed can be given a name now (on Linux that
// takes /proc, which a process can lose while it runs).
bool CanNameUnnamed();

// Gives the unnamed file `fd` the name `entry` (which must not exist) in the
// folder open as `folderFd`.
int NameUnnamed(int fd, int folderFd, const std::string& entry);

// A second, read-only descriptor of the file open as `fd`, with a file
// position of its own: -1 with errno set where the system cannot give one.
int ReopenForReading(int fd);

// A file that lives in memory only, for content that must not touch a disk
// before it is written in place: its descriptor, or -1 with errno set.
int OpenInMemory();

// Writes `fd`'s data (not its times) to the disk.
int SyncData(int fd);

// Starts writing `fd`'s dirty pages to the disk without waiting: only a
// hint, whatever it does not start the wait writes.
void StartWriteBack(int fd) noexcept;

// Waits until everything written to `fd` so far is on the disk (without
// the metadata SyncData writes too, where the system can tell them apart).
// A pipe or a device has nothing to wait for: 0.
int WaitWrittenBack(int fd);

// Syncs the whole file system `fd` is on.
int SyncFileSystem(int fd);

// Attaches the mark `name` = `value` to the open file `fd`; marks are kept by
// the file system (extended attributes), where it has them.
int SetMark(int fd, const char* name, const std::string& value);

// The mark `name` of the open file `fd`; empty when there is none or marks
// are not kept.
std::string MarkOf(int fd, const char* name);

// Takes the mark `name` off the open file `fd`.
int RemoveMark(int fd, const char* name);

// Asks the file system to set room aside for the first `length` bytes of
// `fd` without changing its size or content; EOPNOTSUPP where it cannot.
int Reserve(int fd, std::int64_t length);

// The process-number space this process runs in: a process number means
// something only within it. Empty where the system cannot tell.
std::string ProcessNumberSpace();

// What tells this run of the system from every other, on this host and on
// every other one (Linux's boot id): a process number means something only
// within it too. Empty where the system cannot tell.
std::string SystemRunId();

#endif

}  // namespace rtl::sys
