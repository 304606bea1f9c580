#pragma once

#include <cstdint>

namespace CryptST {

inline constexpr std::uint32_t Sha1DigestLength = 20;

// State of a SHA-1 computation in progress (FIPS 180-1).
//
// Each computation carries its own 64-byte workspace, in which the block function copies the
// block and builds the message schedule. Computations on different threads therefore never
// share memory; Sha1Finish wipes the workspace by running the block function once more over
// zeros, so that nothing derived from the message is left in it.
struct Sha1Context {
  std::uint32_t State[5];  // chaining values H0 to H4
  std::uint32_t Count[2];  // input length in bits mod 2^64, low word first
  std::uint8_t Buffer[64];  // bytes of the incomplete block: (Count[0] / 8) mod 64 of them
  std::uint32_t Workspace[16];  // message schedule of the last block processed
};

void Sha1Start(Sha1Context* context) noexcept;
// Feeds length bytes; whole blocks are taken from data in place, a length of 0 changes nothing.
void Sha1Update(Sha1Context* context, const std::uint8_t* data, std::uint32_t length) noexcept;
// Writes the 20-byte digest; then sets Buffer, State and Count to zero and runs the block
// function over the zeroed Buffer into the zeroed State, overwriting the workspace.
void Sha1Finish(std::uint8_t digest[20], Sha1Context* context) noexcept;
// Runs the 80 steps over one 64-byte block into state, with a workspace of its own that is
// set to zero before it returns.
void Sha1Compress(std::uint32_t state[5], const std::uint8_t block[64]) noexcept;

}  // namespace CryptST
