// SPDX-License-Identifier: MIT
#pragma once
// What the run-time layer asks of the operating system beyond POSIX: unnamed
// files, write-back control, file-system syncs, marks on files, fresh
// mappings, the heap's keeping of freed memory, the open-file limit. One
// implementation file per system (SystemLinux.cpp; SystemPosix.cpp for the
// others, with the portable fallback of each); every caller works with the
// fallback, only less well. SystemUnix.cpp holds what every POSIX system
// does alike.
//
// Calls that can fail return 0, or -1 with errno set, as the system calls
// they stand for do.

#include <cstddef>
#include <string>

namespace rtl::sys {

// A new file in `folder` without a name (Linux's O_TMPFILE), opened for
// writing: its descriptor, or -1 with errno set; EOPNOTSUPP where the system
// or the file system has none.
int OpenUnnamed(const std::string& folder, unsigned mode);

// Whether a file from OpenUnnamed can be given a name now (on Linux that
// takes /proc, which a process can lose while it runs).
bool CanNameUnnamed();

// Gives the unnamed file `fd` the name `path` (which must not exist).
int NameUnnamed(int fd, const std::string& path);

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

// The mark `name` of the file at `path` (a link itself, not what it names);
// empty when there is none or marks are not kept.
std::string MarkOf(const std::string& path, const char* name);

// The process-number space this process runs in: a process number means
// something only within it. Empty where the system cannot tell.
std::string ProcessNumberSpace();

// `count` bytes from the system's random generator; false where it has
// none to give.
bool RandomBytes(void* buffer, std::size_t count);

// `size` bytes of fresh zeroed memory mapped on their own, their pages made
// at once where the system can (nullptr on failure); freed by munmap.
void* MapFresh(std::size_t size);

// The heap maps blocks from `mappedFrom` bytes on their own and keeps up to
// `keep` bytes freed at its top for the next blocks, where it can be told.
void KeepFreedMemory(std::size_t mappedFrom, std::size_t keep);

// Raises the limit on open files to the most this process may have; the
// limit then, or `fallback` where it cannot be read (SIZE_MAX: none).
std::size_t RaiseOpenFileLimit(std::size_t fallback);

}  // namespace rtl::sys
