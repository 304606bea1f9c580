#pragma once

#include <cstdint>

namespace plugin::cryptst {

inline constexpr std::uint32_t Md2DigestLength = 16;

// State of an MD2 computation in progress (RFC 1319).
struct Md2Context {
  std::uint8_t State[16];
  std::uint8_t Checksum[16];
  std::uint32_t Count;  // bytes waiting in Buffer: input length mod 16
  std::uint8_t Buffer[16];
};

void Md2Start(Md2Context* context) noexcept;
// Feeds length bytes; a length of 0 changes nothing.
void Md2Update(Md2Context* context, const std::uint8_t* data, std::uint32_t length) noexcept;
// Writes the 16-byte digest and sets the whole context to zero.
void Md2Finish(std::uint8_t digest[16], Md2Context* context) noexcept;
// Runs the block function over one 16-byte block, updating state and checksum.
void Md2Compress(std::uint8_t state[16], std::uint8_t checksum[16], const std::uint8_t block[16]) noexcept;

}  // namespace plugin::cryptst
