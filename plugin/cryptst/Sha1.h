#pragma once

#include <cstdint>

namespace plugin::cryptst {

inline constexpr std::uint32_t Sha1DigestLength = 20;

// State of a SHA-1 computation in progress (FIPS 180-1).
//
// The 64-byte workspace in which the block function copies each block and builds its message
// schedule belongs to the call that runs it: it lives on that call's stack and is set to zero
// before the call returns. Computations on different threads therefore never share memory, and
// the module keeps no state between calls.
struct Sha1Context {
  std::uint32_t State[5];  // chaining values H0 to H4
  std::uint32_t Count[2];  // input length in bits mod 2^64, low word first
  std::uint8_t Buffer[64];  // bytes of the incomplete block: (Count[0] / 8) mod 64 of them
};

void Sha1Start(Sha1Context* context) noexcept;
// Feeds length bytes; whole blocks are taken from data in place, a length of 0 changes nothing.
void Sha1Update(Sha1Context* context, const std::uint8_t* data, std::uint32_t length) noexcept;
// Writes the 20-byte digest; then sets Buffer, State and Count to zero. No workspace outlives
// the call that used it, so nothing derived from the message is left anywhere else.
void Sha1Finish(std::uint8_t digest[20], Sha1Context* context) noexcept;
// Runs the 80 steps over one 64-byte block into state, with a workspace of its own that is
// set to zero before it returns.
void Sha1Compress(std::uint32_t state[5], const std::uint8_t block[64]) noexcept;

}  // namespace plugin::cryptst
