// SPDX-License-Identifier: MIT
#include "rtl/Worker.h"

#include <system_error>
#include <utility>

namespace rtl {

Worker::Worker() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the tasks run as they are given.
  }
}

Worker::~Worker() {
  if (!thread_.joinable()) return;
  Settle();
  stop_.store(true, std::memory_order_release);
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
  thread_.join();
}

void Worker::Run() {
  std::uint32_t seen = 0;
  for (;;) {
    seen = WaitForChange(posted_, seen);
    if (stop_.load(std::memory_order_acquire)) return;
    try {
      task_();
    } catch (...) {
      fault_ = std::current_exception();
    }
    done_.store(seen, std::memory_order_release);
    done_.notify_one();
  }
}

void Worker::Post(std::function<void()> task) {
  Wait();
  if (!thread_.joinable()) return task();
  task_ = std::move(task);
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
}

void Worker::Settle() noexcept {
  const std::uint32_t posted = posted_.load(std::memory_order_relaxed);
  for (std::uint32_t done = done_.load(std::memory_order_acquire); done != posted;) done = WaitForChange(done_, done);
}

void Worker::Wait() {
  Settle();
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
}

}  // namespace rtl
