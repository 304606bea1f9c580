#pragma once

#include <cstdint>

namespace plugin::cryptst {

inline constexpr std::uint32_t Md5DigestLength = 16;

// State of an MD5 computation in progress (RFC 1321).
struct Md5Context {
  std::uint32_t State[4];  // chaining values A, B, C, D
  std::uint32_t Count[2];  // input length in bits mod 2^64, low word first
  std::uint8_t Buffer[64];  // bytes of the incomplete block: (Count[0] / 8) mod 64 of them
};

void Md5Start(Md5Context* context) noexcept;
// Feeds length bytes; whole blocks are taken from data in place, a length of 0 changes nothing.
void Md5Update(Md5Context* context, const std::uint8_t* data, std::uint32_t length) noexcept;
// Writes the 16-byte digest and sets the whole context to zero.
void Md5Finish(std::uint8_t digest[16], Md5Context* context) noexcept;
// Runs the four rounds over one 64-byte block into state.
void Md5Compress(std::uint32_t state[4], const std::uint8_t block[64]) noexcept;

}  // namespace plugin::cryptst
