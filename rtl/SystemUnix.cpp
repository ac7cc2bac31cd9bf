// SPDX-License-Identifier: MIT
// The calls of System.h that every POSIX system makes alike.
#include <sys/resource.h>

#include <cstdint>

#include "rtl/System.h"

namespace rtl::sys {

std::size_t RaiseOpenFileLimit(std::size_t fallback) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return fallback;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace rtl::sys
