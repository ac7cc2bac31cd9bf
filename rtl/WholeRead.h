// SPDX-License-Identifier: MIT
#pragma once
// Reading a file whole into memory as fast as the memory allows.

#include <cstddef>
#include <cstdint>

#include "rtl/File.h"

namespace rtl {

// Reads the first `count` bytes of `file` into `to`, whatever its position.
// What the system holds in memory already is copied by up to four threads
// at once, each making the fresh pages of its part of `to` (for a file in
// the page cache those, not the disk, are the cost); the rest is read in
// the file's order by this thread, so that a disk is never read at two
// places at once. A file that ends first gives code 100; a read fault is
// raised as a plain read raises it.
void ReadWhole(File& file, std::uint8_t* to, std::size_t count);

}  // namespace rtl
