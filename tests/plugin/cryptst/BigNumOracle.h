#pragma once

#include <openssl/bn.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "plugin/cryptst/Mp.h"

// OpenSSL BIGNUM as an independent oracle for the digit arrays: conversions go through the
// digits' own little-endian bytes, never through MpDecode or MpEncode.
namespace CryptSTTest {

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

inline Bn ToBn(const plugin::cryptst::MpDigit* a, std::uint32_t digits) {
  std::vector<unsigned char> bytes(4 * static_cast<std::size_t>(digits) + 1);
  for (std::uint32_t i = 0; i < digits; ++i) {
    for (std::uint32_t j = 0; j < 4; ++j) bytes[4 * i + j] = static_cast<unsigned char>(a[i] >> (8 * j));
  }
  return Bn(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// The digits of bn over digits digits; false when it does not fit.
inline bool FromBn(const BIGNUM* bn, plugin::cryptst::MpDigit* a, std::uint32_t digits) {
  std::vector<unsigned char> bytes(4 * static_cast<std::size_t>(digits));
  if (digits == 0) return BN_is_zero(bn) != 0;
  if (BN_bn2lebinpad(bn, bytes.data(), static_cast<int>(bytes.size())) < 0) return false;
  for (std::uint32_t i = 0; i < digits; ++i) {
    a[i] = 0;
    for (std::uint32_t j = 0; j < 4; ++j) a[i] |= static_cast<plugin::cryptst::MpDigit>(bytes[4 * i + j]) << (8 * j);
  }
  return true;
}

inline bool EqualsBn(const plugin::cryptst::MpDigit* a, std::uint32_t digits, const BIGNUM* expected) {
  return BN_cmp(ToBn(a, digits).get(), expected) == 0;
}

// Random digits that favour the edges: 0, 1, 2^31 and 2^32 - 1 turn up often.
class DigitSource {
 public:
  explicit DigitSource(std::uint32_t seed) : FRandom(seed) {}

  plugin::cryptst::MpDigit Next() {
    switch (FRandom() % 8) {
      case 0: return 0;
      case 1: return 0xFFFFFFFFu;
      case 2: return 1;
      case 3: return 0x80000000u;
      default: return static_cast<plugin::cryptst::MpDigit>(FRandom());
    }
  }

  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(FRandom() % n); }

  // Fills digits digits, of which the lowest significant ones are random and the top one
  // non-zero (when significant > 0), the rest zero.
  void Fill(plugin::cryptst::MpDigit* a, std::uint32_t digits, std::uint32_t significant) {
    for (std::uint32_t i = 0; i < digits; ++i) a[i] = i < significant ? Next() : 0;
    if (significant > 0 && a[significant - 1] == 0) a[significant - 1] = 1 + Below(0xFFFFFFFEu);
  }

 private:
  std::mt19937 FRandom;
};

}  // namespace CryptSTTest
