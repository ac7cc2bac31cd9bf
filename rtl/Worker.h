// SPDX-License-Identifier: MIT
#pragma once
// A thread kept for one stage of a conversion, given one task at a time: a
// band's stages take a few milliseconds each, and with threads started for
// each band a 4096² JPEG's diffusion took 102 ms where kept ones take 78.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

namespace rtl {

// Waits until `value` is no longer `old`, and returns what it is: a short
// wait is spun, a longer one given up to the system.
template <class T>
T WaitForChange(const std::atomic<T>& value, T old) {
  for (int spins = 0; spins < 4000; ++spins) {
    const T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  value.wait(old, std::memory_order_acquire);
  return value.load(std::memory_order_acquire);
}

class Worker {
 public:
  // Starts the thread; where none is to be had, each task runs in Post.
  Worker();
  // Waits for the task given (its fault is dropped), then ends the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Gives the thread `task`, once the one before is done (Wait).
  void Post(std::function<void()> task);
  // Waits for the task given, if any; a fault it raised is raised here.
  void Wait();
  // Waits for the task given, keeping its fault for Wait.
  void Settle() noexcept;

 private:
  void Run();

  std::function<void()> task_;
  std::exception_ptr fault_;
  std::atomic<std::uint32_t> posted_{0}, done_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace rtl
