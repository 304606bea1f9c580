#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "plugin/cryptst/Rsa.h"

// The type-1 block tests of RsaRecoverPayload as a pure byte function: under a key with public
// exponent 1 and a modulus of all one bits, the public power leaves every block below the
// modulus unchanged, so each block reaches the tests exactly as written here.
namespace {

using namespace plugin::cryptst;
using namespace CryptSTTest;

RsaPublicKeyRecord IdentityKey(std::uint32_t bits) {
  RsaPublicKeyRecord key{};
  SetRsaKeyBits(key, bits);
  const std::uint32_t k = (bits + 7) / 8;
  for (std::uint32_t i = RsaMaxModulusLength - k; i < RsaMaxModulusLength; ++i) key.Modulus[i] = 0xFF;
  if (bits % 8 != 0) key.Modulus[RsaMaxModulusLength - k] = static_cast<std::uint8_t>((1u << (bits % 8)) - 1);
  key.Exponent[RsaMaxModulusLength - 1] = 1;
  return key;
}

// 00 01, padding bytes of 0xFF, a separator and a payload, k bytes in all.
Bytes Block(std::size_t k, std::size_t payloadLength, std::uint8_t type = 0x01, std::uint8_t separator = 0x00) {
  Bytes block(k, 0xFF);
  block[0] = 0x00;
  block[1] = type;
  const std::size_t separatorAt = k - payloadLength - 1;
  block[separatorAt] = separator;
  for (std::size_t i = separatorAt + 1; i < k; ++i) block[i] = static_cast<std::uint8_t>(0x30 + i);
  return block;
}

struct BlockCase {
  std::string Name;
  std::uint32_t Bits;
  Bytes Input;
  Status Expected;
  std::size_t PayloadLength;  // when Expected is 0
};

std::vector<BlockCase> Cases() {
  std::vector<BlockCase> cases = {
      {"payload of 35 behind 90 FF", 1024, Block(128, 35), Ok, 35},
      {"exactly eight FF", 1024, Block(128, 117), Ok, 117},
      {"only seven FF", 1024, Block(128, 118), ErrBlock, 0},
      {"empty payload, separator last", 1024, Block(128, 0), Ok, 0},
      {"type 02", 1024, Block(128, 35, 0x02), ErrBlock, 0},
      {"type 00", 1024, Block(128, 35, 0x00), ErrBlock, 0},
      {"separator not zero", 1024, Block(128, 35, 0x01, 0x01), ErrBlock, 0},
      {"no separator, FF to the end", 1024, Bytes(), ErrBlock, 0},
      {"modulus of 1017 bits", 1017, Block(128, 35), Ok, 35},
      {"modulus of 88 bits: the smallest that fits an empty payload", 88, Block(11, 0), Ok, 0},
      {"input longer than k", 1024, Bytes(129, 0), ErrLength, 0},
      {"input equal to the modulus", 1024, Bytes(128, 0xFF), ErrBlock, 0},
      {"empty input: the block is all zero", 1024, Bytes(), ErrBlock, 0},
  };
  // FF to the end: no separator anywhere.
  cases[7].Input = Block(128, 0);
  cases[7].Input[127] = 0xFF;
  {
    Bytes leading = Block(128, 35);
    leading[0] = 0x01;  // still below the all-ones modulus
    cases.push_back({"first byte 01", 1024, leading, ErrBlock, 0});
  }
  {
    Bytes early = Block(128, 35);
    early[5] = 0x00;  // a zero inside the padding: it is taken as the separator, too early
    cases.push_back({"zero inside the padding", 1024, early, ErrBlock, 0});
  }
  {
    Bytes stripped = Block(128, 35);
    stripped.erase(stripped.begin());  // the leading 00 left out: the same number
    cases.push_back({"leading zero left out", 1024, stripped, Ok, 35});
  }
  return cases;
}

TEST(RsaRecoverPayload, BlockTestsInOrder) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const RsaPublicKeyRecord key = IdentityKey(c.Bits);
    std::uint8_t payload[128];
    std::memset(payload, 0xA5, sizeof payload);
    std::uint32_t payloadLength = 999;
    const std::uint8_t none = 0;  // a valid pointer for the empty input
    const Status status = RsaRecoverPayload(payload, &payloadLength, c.Input.empty() ? &none : c.Input.data(),
                                            static_cast<std::uint32_t>(c.Input.size()), &key);
    ASSERT_EQ(status, c.Expected);
    if (status == Ok) {
      ASSERT_EQ(payloadLength, c.PayloadLength);
      const std::size_t k = (c.Bits + 7) / 8;
      const Bytes full = c.Input.size() < k ? Block(k, c.PayloadLength) : c.Input;
      EXPECT_EQ(ToHex(payload, payloadLength), ToHex(full.data() + (k - payloadLength), payloadLength));
    } else {
      // Nothing is written on failure.
      EXPECT_EQ(payloadLength, 999u);
      for (std::uint8_t byte : payload) ASSERT_EQ(byte, 0xA5);
    }
  }
}

TEST(RsaRecoverPayload, NullPointersAreRefusedFirst) {
  const RsaPublicKeyRecord key = IdentityKey(1024);
  const Bytes block = Block(128, 35);
  std::uint8_t payload[128];
  std::uint32_t length = 0;
  EXPECT_EQ(RsaRecoverPayload(nullptr, &length, block.data(), 128, &key), ErrNullArgument);
  EXPECT_EQ(RsaRecoverPayload(payload, nullptr, block.data(), 128, &key), ErrNullArgument);
  EXPECT_EQ(RsaRecoverPayload(payload, &length, nullptr, 128, &key), ErrNullArgument);
  EXPECT_EQ(RsaRecoverPayload(payload, &length, block.data(), 128, nullptr), ErrNullArgument);
  EXPECT_EQ(RsaRecoverPayload(payload, &length, nullptr, 129, &key), ErrNullArgument);
}

}  // namespace
