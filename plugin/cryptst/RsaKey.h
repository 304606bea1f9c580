#pragma once

#include <cstdint>

namespace plugin::cryptst {

inline constexpr std::uint32_t RsaMaxModulusBits = 1024;
inline constexpr std::uint32_t RsaMaxModulusLength = 128;  // bytes; every block buffer has this size

// An RSA public key as the library stores it: 260 bytes with nothing between the fields, kept
// as bytes so that a record can be copied from storage as it is, on any host.
struct RsaPublicKeyRecord {
  std::uint8_t Bits[4];  // modulus length in bits, 32-bit unsigned, little-endian
  std::uint8_t Modulus[RsaMaxModulusLength];  // big-endian, right-aligned with leading zero bytes
  std::uint8_t Exponent[RsaMaxModulusLength];  // public exponent, big-endian, right-aligned
};
static_assert(sizeof(RsaPublicKeyRecord) == 260, "the key record is exactly 260 bytes");
static_assert(alignof(RsaPublicKeyRecord) == 1, "the key record has no padding");

// The Bits field as a number.
inline std::uint32_t RsaKeyBits(const RsaPublicKeyRecord& key) noexcept {
  return static_cast<std::uint32_t>(key.Bits[0]) | static_cast<std::uint32_t>(key.Bits[1]) << 8 |
         static_cast<std::uint32_t>(key.Bits[2]) << 16 | static_cast<std::uint32_t>(key.Bits[3]) << 24;
}

inline void SetRsaKeyBits(RsaPublicKeyRecord& key, std::uint32_t bits) noexcept {
  for (int i = 0; i < 4; ++i) key.Bits[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The modulus length in bytes, k = (Bits + 7) / 8.
inline std::uint32_t RsaKeyLength(const RsaPublicKeyRecord& key) noexcept { return (RsaKeyBits(key) + 7) / 8; }

}  // namespace plugin::cryptst
