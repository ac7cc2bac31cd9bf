// SPDX-License-Identifier: MIT
#pragma once
// Running a piece of the run-time layer in a child process, after limits or
// lost privileges are set there, so that the test process keeps its own.

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "rtl/Errors.h"

constexpr int kNoError = 0;
constexpr int kOtherError = 254;
constexpr int kSystemErrorStatus = 255;  // rtl::kSystemError as the child's exit status

// The IoError code that `action` raises, kNoError when it raises none.
inline int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rtl::IoError& e) {
    return e.Code();
  }
  return kNoError;
}

// The same, run in a child process after `setup` has changed its limits.
inline int CodeInChild(const std::function<void()>& setup, const std::function<void()>& action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = kOtherError;
    try {
      // The sanitizer build checks an object's type on first use with the
      // help of a pipe; do it before a limit leaves no descriptor for it.
      code = rtl::IoError(kOtherError).Code();
      setup();
      code = CodeOf(action);
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void DropPrivileges() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kOtherError);
}

inline void Limit(int resource, rlim_t value) {
  rlimit lim{value, value};
  if (::setrlimit(resource, &lim) != 0) ::_exit(kOtherError);
}
