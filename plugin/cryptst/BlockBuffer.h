#pragma once

#include <cstdint>
#include <cstring>

// The update bookkeeping that the three digests share: input goes through a block buffer of
// the digest's block size, and whole blocks of the caller's data are processed in place.
namespace plugin::cryptst {

// Feeds length bytes to a digest whose buffer holds waiting bytes (below BlockSize) of an
// incomplete block. The new bytes first complete that block, which then goes through compress;
// further whole blocks go through compress straight from data, without copying; what is left
// over is copied into the buffer. compress takes a pointer to one block.
template <std::uint32_t BlockSize, class Compress>
inline void BufferedUpdate(std::uint8_t (&buffer)[BlockSize], std::uint32_t waiting, const std::uint8_t* data,
                           std::uint32_t length, Compress compress) noexcept {
  std::uint32_t done = 0;
  if (length >= BlockSize - waiting) {
    done = BlockSize - waiting;
    std::memcpy(buffer + waiting, data, done);
    compress(buffer);
    for (; length - done >= BlockSize; done += BlockSize) compress(data + done);
    waiting = 0;
  }
  if (length > done) std::memcpy(buffer + waiting, data + done, length - done);
}

// Advances a 64-bit count of input bits, held as two words with the low word first, by length
// bytes: the low word gains length * 8 mod 2^32, the high word the carry and the bits of
// length * 8 above 32.
inline void AddBitCount(std::uint32_t count[2], std::uint32_t length) noexcept {
  const std::uint32_t bits = length << 3;
  count[0] += bits;
  if (count[0] < bits) ++count[1];
  count[1] += length >> 29;
}

// The bytes of an incomplete 64-byte block waiting in the buffer, from the bit count.
inline std::uint32_t WaitingBytes(const std::uint32_t count[2]) noexcept { return (count[0] >> 3) & 0x3Fu; }

}  // namespace plugin::cryptst
