// SPDX-License-Identifier: MIT
// The calls of System.h that every POSIX system makes alike.
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "rtl/System.h"

namespace rtl::sys {

std::string ErrorText(int err) {
  char buffer[256];
  // GNU's strerror_r returns the text, which need not be in the buffer;
  // POSIX's fills the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return ::strerror_r(err, buffer, sizeof buffer);
#else
  if (::strerror_r(err, buffer, sizeof buffer) != 0) return "error " + std::to_string(err);
  return buffer;
#endif
}

// The device and inode numbers together identify a file, and stat follows symbolic links, so two
// paths to one file give equal facts. Any failure, not just a missing file, gives nullopt.
std::optional<PathFacts> FactsOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return PathFacts{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), S_ISDIR(st.st_mode)};
}

// A failed fstat gives 0.
std::uint64_t DeviceOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

static_assert(sizeof(sigset_t) <= 128, "InterruptsHeld keeps the signal mask it replaced");

// Blocked signals stay pending rather than being lost. The mask belongs to the calling thread, so
// the object must be destroyed on the thread that made it.
InterruptsHeld::InterruptsHeld() : saved_{} {
  sigset_t held;
  sigemptyset(&held);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, s);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &held, &previous);
  std::memcpy(saved_, &previous, sizeof previous);
}

// Puts back the whole earlier mask instead of unblocking the four signals, so an inner hold that
// ends leaves an outer one in force.
InterruptsHeld::~InterruptsHeld() {
  sigset_t previous;
  std::memcpy(&previous, saved_, sizeof previous);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void UnmapFresh(void* area, std::size_t size) noexcept { ::munmap(area, size); }

void ForgetPages(void* area, std::size_t size) noexcept { ::madvise(area, size, MADV_DONTNEED); }

std::size_t RaiseOpenFileLimit(std::size_t fallback) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return fallback;
  if (limit.rlim_cur < limit.rlim_max) {
    // A process may raise its soft limit to the hard one without privilege. Reading the limit
    // again gives what is in force: with 1024 of 4096, that is 4096 if granted, 1024 if refused.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace rtl::sys
