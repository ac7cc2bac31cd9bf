// SPDX-License-Identifier: MIT
#pragma once
// Loads and stores of multi-byte fields in a given byte order.

#include <bit>
#include <cstdint>

namespace formats {

inline std::uint16_t LoadBE16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint16_t LoadLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
inline std::int32_t LoadLE32s(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadLE32(p)); }

inline void StoreBE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void StoreLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Byte swaps the compilers turn into their one instruction.
constexpr std::uint16_t Swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v << 8) | (v >> 8)); }
constexpr std::uint32_t Swap32(std::uint32_t v) {
  return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}

// The word whose bytes in memory are v's in little- or big-endian order.
constexpr std::uint32_t AsLE32(std::uint32_t v) { return std::endian::native == std::endian::little ? v : Swap32(v); }
constexpr std::uint32_t AsBE32(std::uint32_t v) { return std::endian::native == std::endian::big ? v : Swap32(v); }
constexpr std::uint16_t AsBE16(std::uint16_t v) { return std::endian::native == std::endian::big ? v : Swap16(v); }
constexpr std::uint16_t AsLE16(std::uint16_t v) { return std::endian::native == std::endian::little ? v : Swap16(v); }

// Word stores into a block of whole words, for the writers' pixel loops: a
// store through a word pointer lets the compiler keep everything else in
// registers, where a byte store might alias any variable.
inline void StoreLE32(std::uint32_t* p, std::uint32_t v) {
  *p = std::endian::native == std::endian::little ? v : Swap32(v);
}
inline void StoreBE16(std::uint16_t* p, std::uint16_t v) {
  *p = std::endian::native == std::endian::big ? v : Swap16(v);
}
inline void StoreLE16(std::uint16_t* p, std::uint16_t v) {
  *p = std::endian::native == std::endian::little ? v : Swap16(v);
}

}  // namespace formats
